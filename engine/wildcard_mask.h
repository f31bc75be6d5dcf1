// Wildcard masks of the filter exception lists.
//
// Rules: the whole text must match; "*" matches any run of characters, path
// delimiters included (at most 30 per mask); "?" matches exactly one
// character; "[...]" matches one character of a set, where "a-f" is a range
// and a leading "!" negates the set; only characters below 256 can be set
// members. The letters A-Z and a-z match without regard to case, every other
// character only itself. There is no escape character.
#pragma once

#include <bitset>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace korv {

// A mask that cannot be compiled: the mask text and the 1-based position of
// the character at fault.
// What is wrong with a malformed mask; the run names it with a keyed message.
enum class MaskProblem { None, TooManyStars, SetNotClosed };

struct MaskError {
    std::wstring mask;
    size_t position = 0;
    std::wstring reason;
    MaskProblem problem = MaskProblem::None;
    // "Invalid mask "<mask>" at position <n>: <reason>"
    std::wstring Message() const;
};

class InvalidMaskError : public std::runtime_error {
public:
    explicit InvalidMaskError(MaskError error);
    const MaskError& error() const { return error_; }

private:
    MaskError error_;
};

class WildcardMask {
public:
    static constexpr int kMaxStars = 30;

    // Compiles `text`; false (with `error` filled) when it is malformed.
    static bool TryCompile(const std::wstring& text, WildcardMask& out, MaskError& error);
    // Throws InvalidMaskError when `text` is malformed.
    explicit WildcardMask(const std::wstring& text);
    WildcardMask() = default;

    bool Matches(const std::wstring& text) const;
    const std::wstring& text() const { return text_; }

private:
    enum class Kind { Literal, AnyOne, Star, Set };
    struct Token {
        Kind kind = Kind::Literal;
        wchar_t ch = 0;        // Literal
        std::bitset<256> set;  // Set (negation already applied to members)
        bool negated = false;  // Set: characters >= 256 match only a negated set
    };
    bool TokenMatches(const Token& token, wchar_t c) const;

    std::wstring text_;
    std::vector<Token> tokens_;
};

// Compiles and matches once; throws InvalidMaskError for a malformed mask.
bool MatchesMask(const std::wstring& text, const std::wstring& mask);

}  // namespace korv
