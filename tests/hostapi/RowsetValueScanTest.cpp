// The two paths that find where an attribute value's plain run ends must agree: every byte that
// ends it or clears the writer's form, at every place of a 16-byte block, before and past the
// last whole block of the text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostapi/core/RowsetValueScan.h"

namespace {

// Offset of the byte that ended the run, or the text's length if none did. The flag turns false
// when the run passed a byte that is allowed but not in the writer's form, such as '>' or 0x01.
struct Stop {
    std::size_t at;
    bool asWritten;
};

using Scan = const char *(*)(const char *, const char *, bool &);

Stop scan(Scan path, const std::string &text) {
    // Starts true because a path clears the flag and leaves it alone otherwise, as for the empty
    // text.
    bool asWritten = true;
    // The end is passed as a pointer, so a zero byte is part of the text: "a\0b" stops at 1
    // because of that byte, not for want of length.
    const char *const at = path(text.data(), text.data() + text.size(), asWritten);
    return {static_cast<std::size_t>(at - text.data()), asWritten};
}

// Known answers for the form both paths share.
TEST(RowsetValueScan, EndsAtTheFirstByteAValueCannotTakeAsItStands) {
    const std::string cjk = "\xe4\xb8\xad\xe6\x96\x87";  // 中文
    // Offsets count bytes: nine Chinese characters would be 27, and the six before '<' make 18,
    // two bytes into a second block. In the third row the '>' comes after the stop at 25 and
    // leaves the flag true.
    const struct {
        std::string text;
        std::size_t at;
        bool asWritten;
    } cases[] = {
        {"", 0, true},
        {"plain", 5, true},
        {"账套 1 错误码 -30002'/>", 25, true},
        {"a>b'", 3, false},
        {"a\x01"
         "b\"",
         3, false},
        {"ab&amp;", 2, true},
        {std::string("a\0b", 3), 1, true},
        {cjk + cjk + cjk + "<" + cjk, 18, true},
        {"x\ty", 1, true},
        {"x\ry", 1, true},
        {"x\ny", 1, true},
    };
    for (const auto &c : cases) {
        const Stop s = scan(rowsetscan::valueStopScalar, c.text);
        EXPECT_EQ(s.at, c.at) << c.text;
        EXPECT_EQ(s.asWritten, c.asWritten) << c.text;
    }
}

#ifdef __SSE2__
TEST(RowsetValueScan, BothPathsAgreeAtEveryPlaceOfABlock) {
    // SSE2 compares bytes as signed, where 0x80 and 0xff are negative and could pass for control
    // characters below 0x20; the neighbours 0x1f, space and 0x7f test the edges.
    std::vector<std::string> pieces = {"'",
                                       "\"",
                                       "&",
                                       "<",
                                       ">",
                                       "\t",
                                       "\r",
                                       "\n",
                                       "\x01",
                                       "\x1f",
                                       " ",
                                       "?",
                                       "0",
                                       "\x7f",
                                       "\x80",
                                       "\xff",
                                       std::string(1, '\0')};
    for (const char *filler : {"x", "\xe4\xb8\xad", "1 "}) {
        for (const std::string &piece : pieces) {
            // The second byte often shares a block with the first: a '>' behind a quote must not
            // clear the flag, and a quote behind a '>' must still end the run.
            for (const std::string &second : {std::string(), std::string(">"), std::string("'")}) {
                for (int before = 0; before < 40; ++before) {
                    std::string text;
                    // Only the one-byte filler reaches each offset from 0 to 39; the three-byte
                    // one rounds up, so before = 1 gives 3.
                    while (text.size() < static_cast<std::size_t>(before))
                        text += filler;
                    text += piece;
                    // In the first text the piece is the last byte and may fall in the rest after
                    // the whole blocks. The 18 bytes of tail in the third put it inside a whole
                    // block at every offset.
                    for (const std::string &t :
                         {text, text + second, text + filler + second + "tail of eighteen b"}) {
                        const Stop a = scan(rowsetscan::valueStopScalar, t);
                        const Stop b = scan(rowsetscan::valueStopSse2, t);
                        ASSERT_EQ(a.at, b.at) << t;
                        ASSERT_EQ(a.asWritten, b.asWritten) << t;
                    }
                }
            }
        }
    }
}
#endif

}  // namespace
