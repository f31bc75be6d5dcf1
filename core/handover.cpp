/*
 * Splits a hand-over string into verb, picked path and selected paths, stopping at the first
 * structural fault, and turns each HandoverError into a sentence from the message catalogue.
 */
#include "core/handover.h"

namespace korv {

HandoverParse ParseHandover(const std::wstring& text) {
    HandoverParse result;
    if (text.empty()) {
        result.error = HandoverError::Empty;
        return result;
    }
    // Only the first two characters are checked, so "2|" alone is valid and yields no paths, while
    // "3|" is BadVerb.
    if (text.size() < 2 || text[0] < L'0' || text[0] > L'2' || text[1] != L'|') {
        result.error = HandoverError::BadVerb;
        return result;
    }
    Handover& h = result.handover;
    h.verb = text[0] - L'0';
    size_t start = 2;
    if (h.verb == kVerbUseCurrent) {
        const size_t bar = text.find(L'|', start);
        if (bar == std::wstring::npos || bar == start) {
            result.error = HandoverError::MissingPickedPath;
            // The verb was already stored above; resetting leaves the failed parse with the
            // default handover (verb -1, no paths).
            result.handover = {};
            return result;
        }
        h.picked = text.substr(start, bar - start);
        start = bar + 1;
    }
    // Each field must end in "|": "0|a||b" gives only "a", since the empty field is skipped and
    // "b" has no closing bar.
    for (size_t bar = text.find(L'|', start); bar != std::wstring::npos;
         start = bar + 1, bar = text.find(L'|', start)) {
        if (bar > start) h.paths.push_back(text.substr(start, bar - start));
    }
    return result;
}

std::wstring DescribeHandoverError(HandoverError error, const TMessages& messages) {
    switch (error) {
        case HandoverError::None: return L"";
        case HandoverError::Empty: return messages.MSG_GLHandoverEmpty;
        case HandoverError::BadVerb: return messages.MSG_GLHandoverBadVerb;
        case HandoverError::MissingPickedPath: return messages.MSG_GLHandoverNoPicked;
        case HandoverError::AlreadyTaken: return messages.MSG_GLHandoverTaken;
    }
    // Reached only for a value outside the named enumerators.
    return messages.MSG_GLHandoverUnreadable;
}

std::wstring DescribeHandoverError(HandoverError error) {
    // Built once on the first call and reused afterwards.
    static const TMessages english = ResolveMessages(nullptr);
    return DescribeHandoverError(error, english);
}

}  // namespace korv
