/*
 * Converts bytes to and from base64 text and computes keyed signatures. Both encoders share one
 * bit-buffer loop and differ in alphabet and padding, and the decoder runs that loop in reverse.
 * Strings serve as byte containers throughout, so zero bytes are allowed.
 */
#include "encoding.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace sim::encoding {

namespace {
std::string encode(const std::string& bytes, const char* table, bool pad)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    unsigned buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
        // Old bits shifted off the top of `buffer` don't matter: at most 13 low bits are still
        // pending at any time.
        buffer = buffer << 8 | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += table[buffer >> bits & 63];
        }
    }
    // Left-over bits are filled with zeros on the right. "M" (77, 01001101) gives 19 "T", then 01
    // becomes 010000, 16 "Q"; padding makes it "TQ==".
    if (bits > 0)
        out += table[buffer << (6 - bits) & 63];
    while (pad && out.size() % 4 != 0)
        out += '=';
    return out;
}
} // namespace

std::string base64(const std::string& bytes)
{
    return encode(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
}

std::string base64Url(const std::string& bytes)
{
    return encode(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);
}

// Padding is refused too, since "=" is outside the alphabet. Empty text gives an empty string, not
// nothing.
std::optional<std::string> fromBase64Url(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return std::nullopt;
        buffer = buffer << 6 | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(buffer >> bits & 0xff);
        }
    }
    // Bits short of a whole byte are dropped: "TQ" carries 12 bits, giving "M" and four filler
    // bits.
    return out;
}

std::string hmacSha256(const std::string& key, const std::string& message)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &size);
    // The size is passed explicitly because the 32 raw bytes may include zeros.
    return std::string(reinterpret_cast<char*>(mac), size);
}

} // namespace sim::encoding
