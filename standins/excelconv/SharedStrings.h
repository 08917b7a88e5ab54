// The workbook's shared string table: every distinct cell text once, cells refer to it by index.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CSharedStrings {
public:
    // The index of the text, added on its first use; every call counts as one use.
    uint32_t Use(const std::u16string& text);
    uint32_t UniqueCount() const { return static_cast<uint32_t>(m_texts.size()); }
    uint32_t UseCount() const { return m_nUses; }

    // Appends the SST record (continued in CONTINUE records when it outgrows one) and its
    // EXTSST index. The index holds stream offsets, so `stream` is the workbook stream from
    // its first byte.
    void AppendTo(std::vector<uint8_t>& stream) const;

private:
    std::unordered_map<std::u16string, uint32_t> m_indexOf;
    std::vector<const std::u16string*> m_texts;  // keys of m_indexOf, in index order
    uint32_t m_nUses = 0;
};
