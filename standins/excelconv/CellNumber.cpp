/*
 * Checks the cell text by hand against the strict number grammar, counting significant digits
 * along the way. Only text that passes is converted with std::from_chars.
 */
#include "standins/excelconv/CellNumber.h"

#include <charconv>
#include <cmath>

namespace {

constexpr size_t kMaxSignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseCellNumber(std::string_view text, double* pdValue) {
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && text[i] == '-') ++i;

    // Digits of the integer part and the fraction, leading zeros not counted.
    size_t nSignificant = 0;
    bool bSeenNonZero = false;
    // Counting starts at the first nonzero digit and spans the integer and fraction parts:
    // "0.00123" counts 3, and "100" counts 3.
    auto countDigit = [&](char c) {
        if (c != '0') bSeenNonZero = true;
        if (bSeenNonZero) ++nSignificant;
    };

    if (i >= n || !IsDigit(text[i])) return false;
    // A leading "0" must stand alone, so "0.5" passes and "05" does not.
    if (text[i] == '0') {
        ++i;
        if (i < n && IsDigit(text[i])) return false;  // "007", "00"
    } else {
        while (i < n && IsDigit(text[i])) countDigit(text[i++]);
    }
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n || !IsDigit(text[i])) return false;  // "5."
        while (i < n && IsDigit(text[i])) countDigit(text[i++]);
    }
    // Exponent digits are never counted as significant.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (i >= n || !IsDigit(text[i])) return false;
        while (i < n && IsDigit(text[i])) ++i;
    }
    // Any character left over, such as "1,000" stopping at ",", rejects the text.
    if (i != n || nSignificant > kMaxSignificantDigits) return false;

    // from_chars does not depend on the process's locale (a host may have set one).
    double dValue = 0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + n, dValue);
    // Overflow such as "1e400" fails through ec.
    if (result.ec != std::errc() || result.ptr != text.data() + n || !std::isfinite(dValue)) return false;
    *pdValue = dValue == 0 ? 0.0 : dValue;  // "-0" is stored as 0
    return true;
}
