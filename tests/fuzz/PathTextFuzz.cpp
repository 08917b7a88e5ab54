// The host's folder text: macro splice, trailing backslash, file name and the chain of folders to
// make, on any bytes (CP949 double-byte characters included). The first macro of the fixed order
// that is present is replaced with its base and only it is looked up; the file name is the part
// after the last backslash; the chain walks the path's own prefixes outward-in.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DirectoryTree.h"
#include "platform/PathMacros.h"
#include "platform/PathText.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

void CheckMacroSplice(const std::string& path) {
    static const char* const kNames[] = {"{WINDOWS}", "{WINDOWSTEMP}", "{SYSTEM}", "{PROGRAM}"};
    int asked = 0;
    PathMacro askedFor = PathMacro::Windows;
    const CString spliced = SpliceFirstPathMacro(CString(path), [&](PathMacro m) {
        ++asked;
        askedFor = m;
        return CString("<base>");
    });
    for (int i = 0; i < 4; ++i) {
        const size_t at = path.find(kNames[i]);
        if (at == std::string::npos) continue;
        FUZZ_CHECK(asked == 1 && askedFor == PathMacro(i));
        FUZZ_CHECK(spliced.str() == "<base>" + path.substr(at + std::string(kNames[i]).size()));
        return;
    }
    FUZZ_CHECK(asked == 0 && spliced.str() == path);
}

void CheckPathText(const std::string& path) {
    const CString p(path);
    FUZZ_CHECK(FitsPathBuffer(p) == (path.size() + 1 <= size_t(kPathBufferBytes)));

    const std::string stripped = StripTrailingBackslash(p).str();
    const bool trailing = !path.empty() && path.back() == '\\';
    FUZZ_CHECK(stripped == (trailing ? path.substr(0, path.size() - 1) : path));

    const std::string name = GetFileNameFromPath(p).str();
    FUZZ_CHECK(name.find('\\') == std::string::npos && name.size() <= path.size());
    const size_t head = path.size() - name.size();
    FUZZ_CHECK(path.compare(head, std::string::npos, name) == 0);
    FUZZ_CHECK(head == 0 ? path.find('\\') == std::string::npos : path[head - 1] == '\\');
}

void CheckChain(const std::string& path) {
    std::vector<CString> chain{CString("stale")};
    const bool ok = DirectoryChain(CString(path), chain);
    FUZZ_CHECK(ok == (path.size() >= 3));
    if (!ok) {
        FUZZ_CHECK(chain.empty());
        return;
    }
    const std::string whole = StripTrailingBackslash(CString(path)).str();
    FUZZ_CHECK(!chain.empty() && chain.back().str() == whole);
    // Every level but the last ends where the path has a backslash after its first one.
    const size_t first = whole.find('\\');
    size_t previous = 0;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const std::string& level = chain[i].str();
        FUZZ_CHECK(level.size() > previous && level.size() > first && first != std::string::npos);
        FUZZ_CHECK(whole.compare(0, level.size(), level) == 0 && whole[level.size()] == '\\');
        previous = level.size();
    }
    // ... and every such backslash ends one level.
    size_t backslashes = 0;
    for (size_t at = first; at != std::string::npos; at = whole.find('\\', at + 1)) ++backslashes;
    FUZZ_CHECK(chain.size() == (backslashes > 1 ? backslashes : 1));

    // The walk asks for every level in order and stops at the first creation that fails.
    const size_t failAt = path.size() % (chain.size() + 1);
    size_t created = 0;
    std::vector<std::string> asked;
    const bool made = CreateMissingLevels(
        CString(path),
        [&](const CString& d) {
            asked.push_back(d.str());
            return false;
        },
        [&](const CString&) { return created++ != failAt; });
    FUZZ_CHECK(made == (failAt == chain.size()));
    FUZZ_CHECK(asked.size() == (made ? chain.size() : failAt + 1));
    for (size_t i = 0; i < asked.size(); ++i) FUZZ_CHECK(asked[i] == chain[i].str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    CheckMacroSplice(path);
    CheckPathText(path);
    CheckChain(path);
    return 0;
}
