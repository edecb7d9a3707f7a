// The escaping's two paths must give the same bytes and the same answers: every kind of byte
// sequence at every place of a 16-byte block and across the end of the text, and random texts
// made of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hostapi/core/XmlEscapePaths.h"

namespace {

// What a text may hold, good and bad: markup, controls, each length of UTF-8 and the sequences
// it refuses (overlong, surrogates, non-characters, past U+10FFFF, cut short, stray bytes).
// clang-format off
const std::vector<std::string> kPieces = {
    // ASCII: plain, markup, the controls XML carries and those it does not
    "a", "Z9 ", "&", "<", ">", "\"", "'", "\t", "\n", "\r", std::string(1, '\0'), "\x01",
    "\x1f", "\x7f",
    // two and three bytes, the lead bytes without and with a restricted second byte
    "\xc3\xa9", "\xc2\x80", "\xdf\xbf", "\xe4\xb8\xad", "\xe1\x80\x80", "\xec\xbf\xbf",
    "\xe0\xa0\x80", "\xe0\x9f\xbf", "\xed\x9f\xbf", "\xed\xa0\x80", "\xee\x80\x80",
    "\xef\xbc\x88", "\xef\xbf\xbd", "\xef\xbf\xbe", "\xef\xbf\xbf",
    // four bytes, up to and past U+10FFFF
    "\xf0\x90\x80\x80", "\xf0\x8f\xbf\xbf", "\xf3\xbf\xbf\xbf", "\xf4\x8f\xbf\xbf",
    "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
    // overlong, stray, cut short, never UTF-8
    "\xc0\xaf", "\xc1\xbf", "\x80", "\xbf", "\xe4\xb8", "\xf0\x90\x80", "\xc3", "\xff", "\xfe"};
// clang-format on

const std::vector<std::string> kGood = {
    "a", "Z9 ", "&", "\xc3\xa9", "\xe4\xb8\xad", "\xef\xbc\x88", "\xf0\x90\x80\x80"};

struct Result {
    bool xml;
    std::string checked;  // the checking form's bytes when it took the text
    std::string escaped;  // the plain form's
};

using Checked = bool (*)(std::string &, std::string_view);
using Plain = void (*)(std::string &, std::string_view);

Result run(Checked checked, Plain plain, const std::string &text) {
    Result r{false, "<", "<"};
    r.xml = checked(r.checked, text);
    if (!r.xml)
        r.checked.clear();
    plain(r.escaped, text);
    return r;
}

Result scalar(const std::string &text) {
    return run(xmlescape::appendEscapedIfXmlScalar, xmlescape::appendEscapedScalar, text);
}

#ifdef __SSE2__
std::string bytesOf(const std::string &text) {
    std::string shown;
    for (const unsigned char c : text)
        shown += std::to_string(c) + ' ';
    return shown;
}

void expectSame(const std::string &text) {
    const Result a = scalar(text);
    const Result b = run(xmlescape::appendEscapedIfXmlSse2, xmlescape::appendEscapedSse2, text);
    EXPECT_EQ(a.xml, b.xml) << bytesOf(text);
    EXPECT_EQ(a.checked, b.checked) << bytesOf(text);
    EXPECT_EQ(a.escaped, b.escaped) << bytesOf(text);
}

TEST(XmlEscapePaths, EveryPieceAtEveryPlaceOfABlock) {
    for (const char *filler : {"x", "\xe4\xb8\xad"}) {
        for (const std::string &piece : kPieces) {
            for (int before = 0; before < 36; ++before) {
                std::string text;
                while (text.size() < static_cast<std::size_t>(before))
                    text += filler;
                text += piece;
                expectSame(text);
                expectSame(text + "tail of eighteen b");
                expectSame(text + filler + piece);
            }
        }
    }
}

TEST(XmlEscapePaths, RandomTexts) {
    std::mt19937 random(20251226);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    // Mostly good pieces, so that long texts still pass the check now and then.
    std::uniform_int_distribution<std::size_t> good(0, kGood.size() - 1);
    std::bernoulli_distribution rare(0.03);
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int k = length(random); k > 0; --k)
            text += rare(random) ? kPieces[piece(random)] : kGood[good(random)];
        expectSame(text);
        taken += scalar(text).xml;
    }
    EXPECT_GT(taken, 2000);  // the texts XML carries were tested, not only refusals
}
#endif

// Known answers for the form both paths share.
TEST(XmlEscapePaths, EscapesAsTheReaderTakesBack) {
    const std::string cjk = "\xe4\xb8\xad\xe6\x96\x87";  // 中文
    const struct {
        std::string text;
        bool xml;
        std::string escaped;
    } cases[] = {
        {"", true, ""},
        {"a<b>&'\"", true, "a&lt;b&gt;&amp;&apos;&quot;"},
        {"\t\n\r", true, "&#9;&#10;&#13;"},
        {cjk + cjk + cjk + "<" + cjk, true, cjk + cjk + cjk + "&lt;" + cjk},
        {"\x01", false, "&#1;"},
        {"x\xed\xa0\x80", false, "x\xed\xa0\x80"},
    };
    for (const auto &c : cases) {
        const Result r = scalar(c.text);
        EXPECT_EQ(r.xml, c.xml) << c.text;
        EXPECT_EQ(r.escaped, "<" + c.escaped) << c.text;
        if (c.xml) {
            EXPECT_EQ(r.checked, "<" + c.escaped) << c.text;
        }
    }
}

}  // namespace
