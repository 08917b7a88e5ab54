/*
 * Parses the host's command line into run options and a list of commands. ParseHostCommandLine
 * takes --help, --answer and --dll from anywhere and splits the remaining words into groups at
 * each "+". ParseCommand then matches each group's first word against kCommands, applies the
 * options found in Options to a HostCommand and counts its operands. CheckCommand enforces the
 * rules that span several options and, for a download, settles which export will be called. The
 * first error stops parsing and leaves its text in error.
 */
#include "host/HostCommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace {

using Kind = HostCommandKind;

// Name, kind and allowed operand count of one command; options and their values do not count as
// operands.
struct CommandShape {
    const char* name;
    Kind kind;
    size_t minOperands;
    size_t maxOperands;
};

// The names are distinct, so ParseCommand finds at most one match.
const CommandShape kCommands[] = {
    {"download", Kind::Download, 2, 2},
    {"upload", Kind::Upload, 2, 2},
    {"decrypt", Kind::Decrypt, 0, 1},
    {"encrypt", Kind::Encrypt, 0, 1},
    {"encrypt-ex", Kind::EncryptEx, 0, 1},
    {"envelop", Kind::Envelop, 0, 1},
    {"sign", Kind::Sign, 0, 1},
    {"sign-w", Kind::SignW, 0, 1},
    {"verify", Kind::Verify, 0, 1},
    {"put-cert", Kind::PutCert, 0, 1},
    {"saved-name", Kind::SavedName, 0, 0},
    {"set-init-path", Kind::SetInitPath, 0, 1},
    {"local-file-select", Kind::LocalFileSelect, 0, 0},
};

// These kinds are run by CCommandRunner::Crypto; they share --in and, except put-cert, --out.
bool IsCrypto(Kind kind) {
    switch (kind) {
        case Kind::Decrypt:
        case Kind::Encrypt:
        case Kind::EncryptEx:
        case Kind::Envelop:
        case Kind::Sign:
        case Kind::SignW:
        case Kind::Verify:
        case Kind::PutCert: return true;
        default: return false;
    }
}

// Decimal only. strtol skips leading white space and accepts a sign, so " 12" and "+12" pass,
// while "12x" fails on the trailing text; value is written only on success.
bool ParseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    // Reset because strtol sets errno only on overflow, and a stale value would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The range test matters only where long is wider than int.
    if (errno != 0 || *end != '\0' || n < INT_MIN || n > INT_MAX) return false;
    value = int(n);
    return true;
}

// "TEXT" or "TEXT|PERCENT".
bool ParseSnapCondition(const std::string& when, HostSnap& snap) {
    // The last bar splits, so the text may itself hold bars: "a|b|50" gives the text "a|b" and 50
    // percent.
    const size_t bar = when.rfind('|');
    snap.text = bar == std::string::npos ? when : when.substr(0, bar);
    // A bar without a whole number after it, or a percent outside 0 to 100, is refused: "Done|"
    // and "Done|150" both fail. Without a bar the percent keeps its default.
    if (bar != std::string::npos &&
        (!ParseInt(when.substr(bar + 1), snap.percent) || snap.percent < 0 || snap.percent > 100))
        return false;
    // An empty text, as in "|50", is refused.
    return !snap.text.empty();
}

// One option of a command: its values and what it sets. apply returns an error text or "".
struct OptionShape {
    const char* name;
    // Number of following words the option consumes; they are taken verbatim, even when they start
    // with "--".
    size_t values;
    // Whether the option belongs to a command kind; an option given to the wrong kind is reported
    // like an unknown one.
    std::function<bool(Kind)> accepts;
    std::function<std::string(HostCommand&, const std::vector<std::string>&)> apply;
};

// The kinds are copied into a vector captured by the predicate, because the initializer_list's
// array ends with the call.
std::function<bool(Kind)> Only(std::initializer_list<Kind> kinds) {
    const std::vector<Kind> list(kinds);
    return [list](Kind k) {
        for (Kind each : list) {
            if (each == k) return true;
        }
        return false;
    };
}

// Returns "" on success. On failure the target is unchanged and the text names the option, for
// example: --wait needs a whole number, not "abc".
std::string IntOption(const char* name, const std::string& text, int& target) {
    return ParseInt(text, target) ? std::string() : std::string(name) + " needs a whole number, not \"" + text + "\"";
}

// Built once on first use and kept for the rest of the process.
const std::vector<OptionShape>& Options() {
    static const std::vector<OptionShape> options = {
        {"--mode", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) { return IntOption("--mode", v[0], c.saveMode); }},
        {"--wait", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) { return IntOption("--wait", v[0], c.waitSecs); }},
        {"--line-end", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.hasLineEnd = true;
             c.lineEnd = v[0];
             return std::string();
         }},
        {"--by", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             // Any value other than file, wait or line is an error that quotes it.
             if (v[0] == "file")
                 c.by = DownloadExport::File;
             else if (v[0] == "wait")
                 c.by = DownloadExport::Wait;
             else if (v[0] == "line")
                 c.by = DownloadExport::Line;
             else
                 return "--by takes file, wait or line, not \"" + v[0] + "\"";
             return std::string();
         }},
        {"--param", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.param = v[0];
             return std::string();
         }},
        {"--save-as", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.saveAs = v[0];
             return std::string();
         }},
        {"--pick", 1, Only({Kind::Download}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.pick = v[0];
             return std::string();
         }},
        {"--open", 1, Only({Kind::LocalFileSelect}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.open = v[0];
             return std::string();
         }},
        {"--compress", 0, Only({Kind::Upload}),
         [](HostCommand& c, const std::vector<std::string>&) {
             c.compress = true;
             return std::string();
         }},
        {"--head", 1, Only({Kind::Upload}),
         [](HostCommand& c, const std::vector<std::string>& v) { return IntOption("--head", v[0], c.head); }},
        {"--tail", 1, Only({Kind::Upload}),
         [](HostCommand& c, const std::vector<std::string>& v) { return IntOption("--tail", v[0], c.tail); }},
        {"--in", 1, IsCrypto,
         [](HostCommand& c, const std::vector<std::string>& v) {
             // hasInFile lets CheckCommand tell an empty --in path apart from no --in at all.
             c.hasInFile = true;
             c.inFile = v[0];
             return std::string();
         }},
        {"--out", 1, [](Kind k) { return IsCrypto(k) && k != Kind::PutCert; },
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.outFile = v[0];
             return std::string();
         }},
        {"--cert-out", 1, Only({Kind::SignW}),
         [](HostCommand& c, const std::vector<std::string>& v) {
             c.certOutFile = v[0];
             return std::string();
         }},
        {"--clear", 0, Only({Kind::SetInitPath}),
         [](HostCommand& c, const std::vector<std::string>&) {
             // --clear takes no value; CheckCommand checks it against a folder operand.
             c.clear = true;
             return std::string();
         }},
        {"--snap", 2, [](Kind) { return true; },
         [](HostCommand& c, const std::vector<std::string>& v) {
             // Each --snap adds one picture request, so the option may repeat; its second value is
             // the file to write.
             HostSnap snap;
             if (!ParseSnapCondition(v[0], snap))
                 return "--snap takes TEXT or TEXT|PERCENT (0-100), not \"" + v[0] + "\"";
             snap.file = v[1];
             c.snaps.push_back(snap);
             return std::string();
         }},
    };
    return options;
}

// The download export that takes the options given, unless --by chose one.
std::string SettleDownloadExport(HostCommand& c, bool byGiven, bool waitGiven) {
    if (!byGiven) {
        // Without --by, --line-end selects line, otherwise --wait selects wait, otherwise file;
        // for example, "--wait 60" alone selects wait.
        c.by = c.hasLineEnd ? DownloadExport::Line : waitGiven ? DownloadExport::Wait : DownloadExport::File;
        return std::string();
    }
    // When --by is given, options the chosen export cannot take are errors: --by file with --wait,
    // or --by file or wait with --line-end.
    if (c.by == DownloadExport::File && waitGiven) return "--wait needs --by wait or --by line";
    if (c.by != DownloadExport::Line && c.hasLineEnd) return "--line-end needs --by line";
    return std::string();
}

std::string CheckCommand(HostCommand& c, bool byGiven, bool waitGiven, bool answer) {
    // This is true exactly when both an operand and --in are given, or neither: "sign x --in
    // a.txt" and a bare "sign" both fail.
    if (IsCrypto(c.kind) && c.hasInFile == !c.operands.empty())
        return c.name + " takes its data either as an argument or with --in FILE";
    // The same test for set-init-path: exactly one of a folder or --clear.
    if (c.kind == Kind::SetInitPath && c.clear == !c.operands.empty()) return "set-init-path takes a folder or --clear";
    // These options only feed the --answer handlers, so they are refused without --answer.
    if (!answer && !(c.saveAs.empty() && c.pick.empty() && c.open.empty()))
        return "--save-as, --pick and --open answer a dialog: give --answer too";
    // The download checks run last, after the other rules have passed.
    if (c.kind == Kind::Download) return SettleDownloadExport(c, byGiven, waitGiven);
    return std::string();
}

// The arguments of one command, up to the next "+".
bool ParseCommand(const std::vector<std::string>& words, bool answer, HostCommand& c, std::string& error) {
    // words is never empty here, because ParseHostCommandLine rejects empty groups first.
    const CommandShape* known = nullptr;
    for (const CommandShape& each : kCommands) {
        if (words[0] == each.name) known = &each;
    }
    if (!known) {
        error = "unknown command \"" + words[0] + "\"";
        return false;
    }
    c.kind = known->kind;
    c.name = known->name;
    bool byGiven = false, waitGiven = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word counts as an option only if it has at least three characters and starts with
        // "--", so "-", "--" and "-x" are operands.
        if (word.size() < 3 || word.compare(0, 2, "--") != 0) {
            c.operands.push_back(word);
            continue;
        }
        const OptionShape* option = nullptr;
        for (const OptionShape& each : Options()) {
            if (word == each.name) option = &each;
        }
        if (!option || !option->accepts(c.kind)) {
            error = c.name + " has no option " + word;
            return false;
        }
        // words.size() - 1 - i counts the words after this one and cannot underflow, since i <
        // words.size(). For example, with four words and --snap at i = 2, one word is left, fewer
        // than the two it needs.
        if (option->values > words.size() - 1 - i) {
            error = word + " needs " + std::to_string(option->values) + " value(s)";
            return false;
        }
        const std::vector<std::string> values(words.begin() + long(i) + 1,
                                              words.begin() + long(i + 1 + option->values));
        error = option->apply(c, values);
        if (!error.empty()) return false;
        // Remembered for SettleDownloadExport, which must tell an explicit --by from the default.
        byGiven |= word == "--by";
        waitGiven |= word == "--wait";
        // Skips the consumed values; the loop's own ++i then moves past them to the next word.
        i += option->values;
    }
    // Counted once all options are removed: download with one operand gives "download takes 2
    // argument(s), not 1", and decrypt with two gives "decrypt takes 0 or 1 argument(s), not 2".
    if (c.operands.size() < known->minOperands || c.operands.size() > known->maxOperands) {
        error =
            c.name + " takes " + std::to_string(known->minOperands) +
            (known->maxOperands != known->minOperands ? " or " + std::to_string(known->maxOperands) : std::string()) +
            " argument(s), not " + std::to_string(c.operands.size());
        return false;
    }
    // Rules that span several options run only once the whole command is read, since options may
    // come in any order.
    error = CheckCommand(c, byGiven, waitGiven, answer);
    return error.empty();
}

}  // namespace

// Returns false at the first error, with its text in error; out is reset first so nothing from an
// earlier call remains.
bool ParseHostCommandLine(const std::vector<std::string>& args, HostCommandLine& out, std::string& error) {
    out = HostCommandLine();
    error.clear();
    // Run options may stand anywhere; the rest splits into commands at each "+".
    std::vector<std::vector<std::string>> commands(1);
    // The whole line is scanned before any command is parsed, so --answer counts for every command
    // wherever it stands, even after the option that needs it.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--help" || word == "-h") {
            out.help = true;
        } else if (word == "--answer") {
            out.answer = true;
        } else if (word == "--dll") {
            if (i + 1 >= args.size()) {
                error = "--dll needs a path";
                return false;
            }
            // A later --dll replaces an earlier one.
            out.dllPath = args[++i];
        } else if (word == "+") {
            // Each "+" opens a new group, so a leading, trailing or doubled "+" leaves an empty
            // group.
            commands.emplace_back();
        } else {
            commands.back().push_back(word);
        }
    }
    // With --help the commands are never checked; only a --dll without a path still fails, during
    // the scan.
    if (out.help) return true;
    for (const std::vector<std::string>& words : commands) {
        if (words.empty()) {
            // With no arguments at all, the single initial group is empty, which gives "no command
            // given".
            error = args.empty() ? "no command given" : "an empty command around \"+\"";
            return false;
        }
        HostCommand command;
        if (!ParseCommand(words, out.answer, command, error)) return false;
        out.commands.push_back(command);
    }
    return true;
}
