// The host's command line: what each accepted line asks for, and the reason given for each
// mistake.
#include <gtest/gtest.h>

#include <functional>

#include "host/HostCommandLine.h"

namespace {

using Args = std::vector<std::string>;

// One accepted command line paired with a check on what the parser produced; each check looks only
// at the fields its case is about.
struct Accepted {
    Args args;
    std::function<void(const HostCommandLine&)> check;
};

// Every case must parse with an empty error before its check runs. The first case fixes the
// defaults: export by File, save mode 0, waitSecs -1 while no --wait is given, no line end, and no
// answer.
TEST(HostCommandLine, AcceptedLinesAskForWhatTheySay) {
    const Accepted cases[] = {
        {{"download", "http://h/f", "f.bin"},
         [](const HostCommandLine& l) {
             // An ASSERT inside the lambda leaves only that lambda, so the loop still goes on to
             // the next case.
             ASSERT_EQ(l.commands.size(), 1u);
             const HostCommand& c = l.commands[0];
             EXPECT_EQ(c.kind, HostCommandKind::Download);
             EXPECT_EQ(c.by, DownloadExport::File);
             EXPECT_EQ(c.saveMode, 0);
             EXPECT_EQ(c.waitSecs, -1);
             EXPECT_FALSE(c.hasLineEnd);
             EXPECT_EQ(c.operands, (Args{"http://h/f", "f.bin"}));
             EXPECT_FALSE(l.answer);
         }},
        // The export follows the options given, unless --by names one that takes them.
        {{"download", "u", "n", "--wait", "7"},
         [](const HostCommandLine& l) {
             // Giving --wait alone switches the export from File to Wait without any --by.
             EXPECT_EQ(l.commands[0].by, DownloadExport::Wait);
             EXPECT_EQ(l.commands[0].waitSecs, 7);
         }},
        {{"download", "u", "n", "--line-end", "CRLF", "--mode", "11"},
         [](const HostCommandLine& l) {
             // --line-end selects the Line export, while --mode sets saveMode independently of the
             // export.
             EXPECT_EQ(l.commands[0].by, DownloadExport::Line);
             EXPECT_EQ(l.commands[0].lineEnd, "CRLF");
             EXPECT_EQ(l.commands[0].saveMode, 11);
         }},
        {{"download", "u", "n", "--by", "line"},
         [](const HostCommandLine& l) { EXPECT_EQ(l.commands[0].by, DownloadExport::Line); }},
        // Run options stand anywhere; negative lengths go to the library, which judges them.
        {{"upload", "C:\\a b.txt", "http://h/upload", "--compress", "--head", "10", "--tail", "-5", "--answer"},
         [](const HostCommandLine& l) {
             // --answer belongs to the whole line even when it comes after the command's operands.
             // The parser keeps the tail of -5 as given.
             const HostCommand& c = l.commands[0];
             EXPECT_TRUE(l.answer);
             EXPECT_TRUE(c.compress);
             EXPECT_EQ(c.head, 10);
             EXPECT_EQ(c.tail, -5);
             EXPECT_EQ(c.operands[0], "C:\\a b.txt");
         }},
        // One run, several commands: the library's state carries from one to the next.
        {{"--dll", "D:\\v.dll", "set-init-path", "{WINDOWS}\\rcv", "+", "download", "u", "n", "--mode", "1", "+",
          "saved-name", "+", "set-init-path", "--clear"},
         [](const HostCommandLine& l) {
             // --dll comes before the first command, and each "+" starts the next command. The
             // four commands keep their order, and set-init-path --clear takes no operand.
             EXPECT_EQ(l.dllPath, "D:\\v.dll");
             ASSERT_EQ(l.commands.size(), 4u);
             EXPECT_EQ(l.commands[0].kind, HostCommandKind::SetInitPath);
             EXPECT_EQ(l.commands[0].operands, Args{"{WINDOWS}\\rcv"});
             EXPECT_EQ(l.commands[1].saveMode, 1);
             EXPECT_EQ(l.commands[2].kind, HostCommandKind::SavedName);
             EXPECT_TRUE(l.commands[3].clear);
         }},
        {{"sign-w", "--in", "t.txt", "--out", "s.p7", "--cert-out", "c.pem"},
         [](const HostCommandLine& l) {
             const HostCommand& c = l.commands[0];
             // sign-w reads its data through --in, so it has no operands. hasInFile records that
             // --in was given.
             EXPECT_EQ(c.kind, HostCommandKind::SignW);
             EXPECT_TRUE(c.hasInFile);
             EXPECT_EQ(c.inFile, "t.txt");
             EXPECT_EQ(c.outFile, "s.p7");
             EXPECT_EQ(c.certOutFile, "c.pem");
             EXPECT_TRUE(c.operands.empty());
         }},
        {{"--answer", "download", "u", "n", "--save-as", "C:\\x.bin", "--snap", "작성중|30", "w.png", "--snap", "완료",
          "d.png"},
         [](const HostCommandLine& l) {
             // Each --snap takes two values, TEXT or TEXT|PERCENT and then a file. Snaps keep
             // their order, and text without a percent gets -1. --save-as passes here only because
             // --answer is also given.
             const HostCommand& c = l.commands[0];
             EXPECT_EQ(c.saveAs, "C:\\x.bin");
             ASSERT_EQ(c.snaps.size(), 2u);
             EXPECT_EQ(c.snaps[0].text, "작성중");
             EXPECT_EQ(c.snaps[0].percent, 30);
             EXPECT_EQ(c.snaps[0].file, "w.png");
             EXPECT_EQ(c.snaps[1].percent, -1);
         }},
        {{"encrypt", "hello", "+", "decrypt", "--in", "x"},
         [](const HostCommandLine& l) {
             // The "+" ends encrypt's operands, so --in belongs to decrypt alone.
             EXPECT_EQ(l.commands[0].operands, Args{"hello"});
             EXPECT_EQ(l.commands[1].kind, HostCommandKind::Decrypt);
         }},
        {{"upload", "--help"}, [](const HostCommandLine& l) { EXPECT_TRUE(l.help); }},
    };
    // Each case gets a fresh line and error. The first case that fails to parse stops the test and
    // reports its command word and the parser's reason.
    for (const Accepted& c : cases) {
        HostCommandLine line;
        std::string error;
        ASSERT_TRUE(ParseHostCommandLine(c.args, line, error)) << c.args[0] << ": " << error;
        EXPECT_TRUE(error.empty());
        c.check(line);
    }
}

// A refused line must fail with exactly the reason shown, word for word.
TEST(HostCommandLine, MistakesAreRefusedWithTheirReason) {
    struct Refused {
        Args args;
        const char* reason;
    };
    // An overflowing number gets the same reason as a non-number. --wait is refused once --by file
    // is named, though alone it picks Wait. set-init-path needs exactly one of a folder or
    // --clear, and --snap refuses a percent over 100 or an empty text.
    const Refused cases[] = {
        {{}, "no command given"},
        {{"fetch", "u"}, "unknown command \"fetch\""},
        {{"download", "u"}, "download takes 2 argument(s), not 1"},
        {{"upload", "p", "u", "--mode", "1"}, "upload has no option --mode"},
        {{"download", "u", "n", "--mode"}, "--mode needs 1 value(s)"},
        {{"download", "u", "n", "--wait", "5s"}, "--wait needs a whole number, not \"5s\""},
        {{"download", "u", "n", "--wait", "99999999999"}, "--wait needs a whole number, not \"99999999999\""},
        {{"download", "u", "n", "--by", "file", "--wait", "5"}, "--wait needs --by wait or --by line"},
        {{"download", "u", "n", "--by", "wait", "--line-end", "CRLF"}, "--line-end needs --by line"},
        {{"download", "u", "n", "--by", "all"}, "--by takes file, wait or line, not \"all\""},
        {{"download", "u", "n", "--save-as", "C:\\x"},
         "--save-as, --pick and --open answer a dialog: give --answer too"},
        {{"encrypt", "text", "--in", "f"}, "encrypt takes its data either as an argument or with --in FILE"},
        {{"verify"}, "verify takes its data either as an argument or with --in FILE"},
        {{"put-cert", "--in", "c", "--out", "o"}, "put-cert has no option --out"},
        {{"set-init-path"}, "set-init-path takes a folder or --clear"},
        {{"set-init-path", "C:\\x", "--clear"}, "set-init-path takes a folder or --clear"},
        {{"saved-name", "+"}, "an empty command around \"+\""},
        {{"saved-name", "--snap", "x|101", "f.png"}, "--snap takes TEXT or TEXT|PERCENT (0-100), not \"x|101\""},
        {{"saved-name", "--snap", "|5", "f.png"}, "--snap takes TEXT or TEXT|PERCENT (0-100), not \"|5\""},
        {{"--dll"}, "--dll needs a path"},
    };
    // EXPECT_FALSE keeps the loop running after a failure, so every refused case is reported. The
    // streamed reason names the case that failed.
    for (const Refused& c : cases) {
        HostCommandLine line;
        std::string error;
        EXPECT_FALSE(ParseHostCommandLine(c.args, line, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
