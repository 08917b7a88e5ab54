// Small ASN.1 and text-armour helpers for the module: enough BER reading to normalise the CMS
// library's indefinite-length output to DER and to read an RSA private key, and Base64/PEM.
// No cryptography here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mxshim {

typedef std::vector<uint8_t> CBytes;

// One BER element. Definite-length elements keep their encoding in m_raw and are not split
// further unless asked; indefinite-length constructed elements always get m_children.
struct CBerNode {
    uint8_t m_byClassForm = 0;  // first identifier octet (class, constructed bit, low tag)
    CBytes m_tagBytes;          // all identifier octets
    bool m_bConstructed = false;
    CBytes m_value;  // content octets of a primitive or definite element
    std::vector<CBerNode> m_children;
    bool m_bSplit = false;  // m_children are valid
};

// Parses one element at data[0..len). Constructed elements are split recursively when
// bSplitAll is set, otherwise only indefinite-length ones are. Returns false on any encoding
// error or when nesting goes deeper than a fixed limit; *pUsed receives the bytes consumed.
bool ParseBer(const uint8_t* data, size_t len, CBerNode& node, size_t* pUsed, bool bSplitAll);

// DER encoding of a parsed tree (indefinite lengths become definite ones).
void EncodeDer(const CBerNode& node, CBytes& out);

// Appends a DER length.
void AppendDerLength(CBytes& out, size_t len);

// Base64 of data, lines of 64 characters each ended by "\n".
std::string EncodeBase64Lines(const uint8_t* data, size_t len);

// Decodes Base64 text; whitespace is skipped; any other character outside the alphabet, or a
// bad length or padding, fails.
bool DecodeBase64(const char* text, size_t len, CBytes& out);

// "-----BEGIN <label>-----" armour around Base64 lines.
std::string EncodePem(const char* label, const CBytes& der);

// Finds the first PEM block in text and decodes it; *pLabel receives its label. Returns false
// when there is no complete block or its body is not Base64.
bool DecodePem(const char* text, size_t len, CBytes& der, std::string* pLabel);

}  // namespace mxshim
