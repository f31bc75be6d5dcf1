/*
 * Compiles wildcard masks into tokens and matches whole texts against them. TryCompile scans the
 * mask once and turns each character into a literal, any-one, star or set token. It collapses runs
 * of stars and expands bracket sets into a 256-bit membership with ASCII case folded in. The
 * constructor and MatchesMask throw when compiling fails. Matches walks text and tokens together,
 * going back to the last star on a mismatch. Errors carry a 1-based position, a reason text and a
 * problem kind.
 */
#include "engine/wildcard_mask.h"

namespace korv {

namespace {
// These helpers know only ASCII letters; every other character is left as it is.
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }
wchar_t AsciiSwapCase(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
    return c;
}
// runtime_error takes a narrow string, so any character outside printable ASCII becomes '?': L"é*"
// gives "?*".
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}
}  // namespace

std::wstring MaskError::Message() const {
    std::wstring text = L"Invalid mask \"" + mask + L"\" at position " + std::to_wstring(position);
    if (!reason.empty()) text += L": " + reason;
    return text;
}

// what() names the mask and the position only; the reason and the problem kind stay in error_.
InvalidMaskError::InvalidMaskError(MaskError error)
    : std::runtime_error("invalid mask \"" + Narrow(error.mask) + "\" at position " +
                         std::to_string(error.position)),
      error_(std::move(error)) {}

bool WildcardMask::TryCompile(const std::wstring& text, WildcardMask& out, MaskError& error) {
    std::vector<Token> tokens;
    // Every star is counted, collapsed ones included, so "**" uses two of the 30; the error
    // position i + 1 is the 1-based place of the 31st star.
    int stars = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        Token token;
        if (c == L'*') {
            if (++stars > kMaxStars) {
                error = {text, i + 1, L"more than 30 \"*\"", MaskProblem::TooManyStars};
                return false;
            }
            // A run of stars matches what one star matches.
            if (!tokens.empty() && tokens.back().kind == Kind::Star) continue;
            token.kind = Kind::Star;
        } else if (c == L'?') {
            token.kind = Kind::AnyOne;
        } else if (c == L'[') {
            const size_t open = i;
            token.kind = Kind::Set;
            size_t j = i + 1;
            // "!" negates only directly after "["; anywhere else it is a member.
            if (j < n && text[j] == L'!') {
                token.negated = true;
                ++j;
            }
            bool closed = false;
            // A "]" directly after "[" or "[!" closes an empty set: "[]" matches nothing and "[!]"
            // matches any one character.
            while (j < n) {
                const wchar_t lo = text[j];
                if (lo == L']') {
                    closed = true;
                    break;
                }
                wchar_t hi = lo;
                // A range needs a character after "-" that is not "]": "[a-]" holds a, A and "-".
                if (j + 2 < n && text[j + 1] == L'-' && text[j + 2] != L']') {
                    hi = text[j + 2];
                    j += 3;
                } else {
                    j += 1;
                }
                // Members are limited to codes below 256; a reversed range is empty.
                for (unsigned m = lo; m <= static_cast<unsigned>(hi) && m < 256; ++m) {
                    token.set.set(m);
                    const wchar_t other = AsciiSwapCase(static_cast<wchar_t>(m));
                    if (other != static_cast<wchar_t>(m))
                        token.set.set(static_cast<unsigned>(other));
                }
            }
            // The position reported is that of the unclosed "[".
            if (!closed) {
                error = {text, open + 1, L"\"[\" is not closed by \"]\"",
                         MaskProblem::SetNotClosed};
                return false;
            }
            // j is on the closing "]", and the loop's ++i steps past it.
            i = j;
        } else {
            token.kind = Kind::Literal;
            token.ch = c;
        }
        tokens.push_back(token);
    }
    // `out` is written only on success; a failed compile leaves it as it was.
    out.text_ = text;
    out.tokens_ = std::move(tokens);
    return true;
}

WildcardMask::WildcardMask(const std::wstring& text) {
    MaskError error;
    if (!TryCompile(text, *this, error)) throw InvalidMaskError(std::move(error));
}

bool WildcardMask::TokenMatches(const Token& token, wchar_t c) const {
    switch (token.kind) {
        case Kind::AnyOne: return true;
        case Kind::Literal:
            // A literal matches itself exactly, or an ASCII letter of the other case.
            if (token.ch == c) return true;
            return IsAsciiLetter(c) && AsciiLower(c) == AsciiLower(token.ch);
        case Kind::Set: {
            // Characters at 256 or above are never members, so they match only a negated set.
            const auto code = static_cast<unsigned long>(c);
            const bool member = code < 256 && token.set.test(code);
            return member != token.negated;
        }
        case Kind::Star: break;
    }
    return false;
}

bool WildcardMask::Matches(const std::wstring& text) const {
    // Every token but a star consumes exactly one character, so greedy matching
    // with a restart after the last star seen is exact and linear per restart.
    size_t t = 0, s = 0;
    // SIZE_MAX means no star has been passed yet, so a mismatch fails at once.
    size_t starToken = SIZE_MAX, starText = 0;
    while (s < text.size()) {
        if (t < tokens_.size() && tokens_[t].kind == Kind::Star) {
            starToken = t++;
            starText = s;
        } else if (t < tokens_.size() && TokenMatches(tokens_[t], text[s])) {
            ++t;
            ++s;
        } else if (starToken != SIZE_MAX) {
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    while (t < tokens_.size() && tokens_[t].kind == Kind::Star) ++t;
    // An empty mask matches only an empty text.
    return t == tokens_.size();
}

// Compiles the mask on every call; use a WildcardMask to match many texts.
bool MatchesMask(const std::wstring& text, const std::wstring& mask) {
    return WildcardMask(mask).Matches(text);
}

}  // namespace korv
