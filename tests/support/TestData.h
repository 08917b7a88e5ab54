// Data the transfer tests make and check: files to serve or send, query values, digests.
#pragma once

#include <cstddef>
#include <string>

// Bytes that make a recognisable file: byte i is a function of i and the seed. Tests compare
// what they served or sent with what came back, never with fixed values.
std::string SampleBytes(size_t size, unsigned seed = 1);

// Bytes as a query value: everything but letters, digits and "-_." percent-encoded.
std::string UrlEncoded(const std::string& bytes);

// The SHA-256 of bytes in lowercase hex, as the service's upload log gives it; "" when the
// system's crypto provider is missing.
std::string Sha256Hex(const std::string& bytes);
