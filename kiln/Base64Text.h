// Base64 over narrow standard strings, for Kiln's own use (standard alphabet,
// "=" padding).
//
// Thread rules: stateless; any thread may call these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The character of a 6-bit value.
char Base64Digit(unsigned value);

// Writes the Base64 form of `bytes` into `text`. Lines end with CR LF after the
// group that begins at every nonzero multiple of 57 input bytes, so the first
// line holds 80 characters and every later one 76.
void Base64EncodeText(const unsigned char* bytes, size_t count, std::string& text);

// Decodes line by line (lines end at CR LF or a lone LF), four characters at a
// time; "=" in the third place gives one byte, in the fourth two. A character
// outside the alphabet ends the decoding: `bytes` keeps what came before it.
void Base64DecodeToBytes(const std::string& text, std::vector<unsigned char>& bytes);

// The same with lines ending at CR LF only; `out` gets each group's bytes as
// text up to the first zero byte of the group.
void Base64DecodeToText(const std::string& text, std::string& out);
