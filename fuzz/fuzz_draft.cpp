// The half-typed answer's file: whatever is found at its path reads as a draft or as none,
// and a draft the app writes, whatever its text, reads back as it was typed.

#include "FuzzSupport.h"
#include "engine/persist/AnswerDraft.h"
#include "engine/handoff/HandOff.h"

namespace {

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);

    // The bytes as the file: a draft that loads saves and loads again as the same.
    if (const std::optional<AnswerDraft::Entry> found = AnswerDraft::decode(bytes)) {
        FUZZ_CHECK(!found->questionId.isEmpty() && !found->day.isEmpty() && !found->text.isEmpty());
        FUZZ_CHECK(AnswerDraft::decode(AnswerDraft::encode(*found)) == found);
    }

    // The bytes as what was typed (raw UTF-16 too, so that half a surrogate pair occurs): the
    // app writes it and the next start reads it back unchanged. A lone surrogate has no
    // UTF-8 form; it need only read back alike from then on.
    FuzzReader in(bytes);
    const bool utf16 = in.byte() & 1;
    const AnswerDraft::Entry typed{in.text(false), in.text(false), in.text(utf16)};
    const std::optional<AnswerDraft::Entry> back = AnswerDraft::decode(AnswerDraft::encode(typed));
    const bool keepable = !typed.questionId.isEmpty() && !typed.day.isEmpty();
    // What is kept is what is typed, but for a blank text, which is no draft.
    FUZZ_CHECK(back.has_value() == (keepable && !HandOff::isBlank(typed.text)));
    if (!back)
        return 0;
    if (hasLoneSurrogate(typed.text))
        FUZZ_CHECK(AnswerDraft::decode(AnswerDraft::encode(*back)) == back);
    else
        FUZZ_CHECK(*back == typed);
    return 0;
}
