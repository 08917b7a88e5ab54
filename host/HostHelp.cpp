/*
 * Supplies the fixed text that varnex-host prints for --help, as one raw string literal; main
 * passes it through Utf8FromAnsi before printing it.
 */
#include "host/HostHelp.h"

// Every example runs as printed (in the bin folder of a build, against the reference service).
const char* HostHelpText() {
    // The pointer refers to a string literal with static storage, so callers keep it as long as
    // they like and never free it. Because the literal is raw, the Windows paths' backslashes and
    // the shell quotes stay exactly as typed. The text must never contain a close parenthesis
    // followed directly by a double quote, since that would end the literal early. Main reads
    // these bytes as the ANSI code page, so the Korean example texts print correctly only when the
    // compiled bytes are in that code page.
    return R"(usage: varnex-host [--answer] [--dll PATH] COMMAND ARGS... [+ COMMAND ARGS...]
       varnex-host --help

Loads Varnex.dll (the one beside this program unless --dll names another), makes a hidden window
of its own the caller window (XF_SetCallerHwnd) and calls the exports its commands name, in
order, in one process: what the library keeps (saved name, preferred folder, server certificate)
lasts from one command to the next. For each command it prints every message box the library
showed ("box [caption]: text"), the export's result ("XF_name: result") and what the export
gave back. Buffers the exports hand out are released with XF_FreeDLL.

Exit code: 0 when every export succeeded; 1 when one failed (the commands after it do not run);
2 for a mistake in the arguments; 3 when the library or a file could not be loaded or written.

Run options:
  --answer      answer the library's boxes (OK) and dialogs as a user would, so that no person
                is needed; without it they wait for a person
  --dll PATH    the Varnex.dll to load

Commands. The examples are written for a Unix shell, where <build>/win32/varnex-host runs the
host under Wine in the build's prefix. They run in the build's bin folder (its test credentials
are in mxshim-cred\) against the reference service of scripts/service.sh, with a file notes.txt
in the service's --root folder; 8080 stands for the plain HTTP port it reports (TLS is on 443).

  download URL NAME [--mode N] [--wait S] [--line-end LF|CRLF|NONE] [--by file|wait|line]
                    [--param TEXT] [--save-as PATH] [--pick FOLDER]
      XF_getRemoteFile, XF_getRemoteFileByWait or XF_getRemoteFileByLine (--by; by default the
      first of them that takes the options given), then XF_GetSavedFileName ("saved: PATH").
      --mode: 0 Save As dialog (default), 1 folder picker, 2 the previous folder, 3 the same
      with the completion message, 11 the work folder. --wait: length of the waiting bar in
      seconds (-1: 180). With --answer, --save-as types PATH into the Save As dialog (without it
      the proposed name is kept) and --pick selects FOLDER in the picker (without it the
      picker's own selection is kept).
      example: varnex-host --answer download "https://localhost/d?file=notes.txt&records=1&file_length=auto" notes.txt --line-end CRLF --save-as 'C:\users\Public\notes.txt'

  upload PATH URL [--compress] [--head N] [--tail N]
      XF_SendEncFile: the file encrypted by one POST; --compress zips it first; --head and
      --tail send only the first N and last N bytes (a check upload, which shows no box).
      example: varnex-host --answer upload 'C:\windows\win.ini' http://localhost:8080/upload --compress
      example: varnex-host --answer upload 'C:\windows\system32\user32.dll' http://localhost:8080/upload --head 4096 --tail 4096

  The cryptographic exports take their data as an argument or from --in FILE, and write what
  they give back to --out FILE (without it they show its length and first bytes in hex):
  encrypt TEXT | --in FILE [--out FILE]
      XF_Encrypt: a text (it ends at a NUL byte).
      example: varnex-host encrypt "hello" --out 'C:\users\Public\hello.enc'
  encrypt-ex DATA | --in FILE [--out FILE]
      XF_EncryptEx: any bytes.
      example: varnex-host encrypt-ex --in 'C:\windows\win.ini' --out 'C:\users\Public\win.ini.enc'
  decrypt DATA | --in FILE [--out FILE]
      XF_Decrypt.
      example: varnex-host decrypt --in 'C:\users\Public\win.ini.enc' --out 'C:\users\Public\win.ini.txt'
  put-cert TEXT | --in FILE
      XF_PutOtherCert: the server certificate (PEM, or Base64 of the DER) for envelop.
      example: varnex-host put-cert --in 'mxshim-cred\server.crt'
  envelop TEXT | --in FILE [--out FILE]
      XF_Envelop: an envelope for the certificate of an earlier put-cert of the same run.
      example: varnex-host put-cert --in 'mxshim-cred\server.crt' + envelop "hello" --out 'C:\users\Public\hello.env'
  sign TEXT | --in FILE [--out FILE]
      XF_SignData: signed data with the user's credential.
      example: varnex-host sign "hello" --out 'C:\users\Public\hello.p7'
  sign-w TEXT | --in FILE [--out FILE] [--cert-out FILE]
      XFW_SignData: the same over the text as UTF-16; --cert-out keeps the signer's certificate.
      example: varnex-host sign-w "안녕하세요" --out 'C:\users\Public\hello-w.p7' --cert-out 'C:\users\Public\signer.pem'
  verify DATA | --in FILE [--out FILE]
      XF_VerifySignature: checks signed data; the output is the signed content.
      example: varnex-host verify --in 'C:\users\Public\hello.p7'

  saved-name
      XF_GetSavedFileName: the file the last download of this run stored.
      example: varnex-host --answer download "https://localhost/d?file=notes.txt&records=1" notes.txt --mode 11 + saved-name
  set-init-path FOLDER | --clear
      XF_SetInitDownPath: the folder the next download of this run starts in (path macros
      such as {WINDOWS}\rcv allowed); --clear passes a null path.
      example: varnex-host --answer set-init-path 'C:\users\Public' + download "https://localhost/d?file=notes.txt&records=1" notes.txt --mode 1
  local-file-select [--open PATH]
      XF_LocalFileSelect: the system's Open dialog; with --answer, --open types PATH into it
      (without it the dialog is cancelled). A cancelled dialog counts as a failure.
      example: varnex-host --answer local-file-select --open 'C:\windows\win.ini'

Any command also takes:
  --snap WHEN FILE   saves a PNG picture of the window of this process that shows the text WHEN
                     (its caption or a control's text), the first time it does; WHEN may end in
                     |N to wait until one of that window's progress bars stands at N% or more.
                     A message box is taken before it is answered. A picture not taken makes the
                     run fail.
      example: varnex-host --answer download "https://localhost/d?file=notes.txt&records=1&delay_ms=5000" notes.txt --wait 10 --snap "요청하신 파일을 작성중입니다|30" 'C:\users\Public\waiting.png'
)";
}
