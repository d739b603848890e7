// Reading the update service's answer, well-formed and hostile.
#include "toolkit/updates/UpdateAnswer.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolmar::updates;

namespace
{
// Passes the pointer and the size rather than a C string, so a body with an embedded zero byte,
// like the 18-byte case below, reaches readAnswer whole instead of ending at the zero.
AnswerRead read (const std::string& text) { return readAnswer (text.data(), text.size()); }

// One expected reading: the body, the expected error and the three kept texts. The texts default
// to empty, so every refusal case also demands that latest, page and download all come back empty.
struct Case
{
    std::string body;
    AnswerError error;
    const char* latest = "";
    const char* page = "";
    const char* download = "";
};

void check (const Case& c)
{
    // Only the first 120 characters name a failing case, which keeps messages short for the
    // 100000-byte and maxAnswerBytes bodies.
    SCOPED_TRACE (c.body.substr (0, 120));
    const auto result = read (c.body);
    // Both sides are cast to int because AnswerError is an enum class, and an int mismatch prints
    // as plain numbers.
    EXPECT_EQ ((int) result.error, (int) c.error);
    // Expected texts are written as UTF-8 byte strings, so each is built with fromUTF8 before it
    // is compared with the decoded juce::String field.
    EXPECT_EQ (result.answer.latest, juce::String::fromUTF8 (c.latest));
    EXPECT_EQ (result.answer.page, juce::String::fromUTF8 (c.page));
    EXPECT_EQ (result.answer.download, juce::String::fromUTF8 (c.download));
}
} // namespace

TEST (UpdateAnswer, KeepsVersionPageAndPlatformDownload)
{
    const auto none = AnswerError::none;
    // These expectations hold for a Linux build: linuxVersion beats "version", and download.linux
    // is kept, while macVersion and download.mac are ignored. An empty or non-text "latest" passes
    // on to the next name. When "download" is given twice, the later plain text wins over the
    // earlier object, and with no version at all the result is noVersion.
    const Case cases[] = {
        // Blanks around the version are trimmed; a plain text under "download" is ignored.
        { R"({"latest": " 1.2.0 ", "page": "https://tolmar.audio/vesk/1.2.0", "download": "https://x/y.zip"})", none,
          "1.2.0", "https://tolmar.audio/vesk/1.2.0", "" },
        { R"({"latest": "1.2.0", "download": {"linux": " https://dl.tolmar.audio/vesk.tar.gz ", "mac": "https://m"}})",
          none, "1.2.0", "", "https://dl.tolmar.audio/vesk.tar.gz" },
        // The version falls back to the platform's member, then to "version".
        { R"({"linuxVersion": "1.3"})", none, "1.3" },
        { R"({"version": "1.4", "linuxVersion": "1.3"})", none, "1.3" },
        { R"({"version": "1.4", "macVersion": "1.3"})", none, "1.4" },
        { R"({"latest": "", "version": "1.4"})", none, "1.4" },
        // A number gives its own text.
        { R"({"latest": 2})", none, "2" },
        { R"({"latest": 1.10})", none, "1.10" },
        // Values without a text read as empty, so the next name is asked.
        { R"({"latest": true, "version": "1.5"})", none, "1.5" },
        { R"({"latest": {"v": "9"}, "version": "1.5"})", none, "1.5" },
        { R"({"latest": ["9"], "version": "1.5"})", none, "1.5" },
        { R"({"latest": null, "version": "1.5"})", none, "1.5" },
        // The last of two equal names counts.
        { R"({"latest": "1.0", "latest": "1.1"})", none, "1.1" },
        { R"({"download": {"linux": "https://a/b"}, "download": "plain"})", AnswerError::noVersion },
        // Escapes and UTF-8.
        { R"({"latest": "1.2\u00e9\ud83d\ude00", "page": "https:\/\/t.audio\/\u00fc"})", none,
          "1.2\xc3\xa9\xf0\x9f\x98\x80", "https://t.audio/\xc3\xbc" },
        { "\xef\xbb\xbf{\"latest\": \"1.2\"}", none, "1.2" },
        { " \t\r\n{\"latest\":\"1.2\"} \n", none, "1.2" },
        // Members elsewhere are not the answer's.
        { R"({"x": {"latest": "9.9"}, "version": "1.0"})", none, "1.0" },
        { R"({"x": [{"download": {"linux": "file:///x"}}], "latest": "1.0"})", none, "1.0" },
    };
    // check uses EXPECT rather than ASSERT, so one failing case does not hide the cases after it.
    for (const auto& c : cases)
        check (c);
}

TEST (UpdateAnswer, RefusesHostileAnswersWhole)
{
    // The enclosing object is one level, so maxAnswerDepth arrays inside it go one level past the
    // limit and must give tooDeep. The cap test below uses one array fewer and expects success.
    const std::string deep (maxAnswerDepth, '[');
    const std::string closing (maxAnswerDepth, ']');
    // Length is judged before depth: 100000 brackets exceed maxAnswerBytes and give tooLong, while
    // exactly maxAnswerBytes brackets are read and stop at the depth limit. A blank "latest"
    // counts as the found version and is then trimmed to empty, so "version" is never asked and
    // the result is noVersion.
    const Case cases[] = {
        { "", AnswerError::notJson },
        { "not json", AnswerError::notJson },
        { R"({"latest": "1.2")", AnswerError::notJson },
        { R"({"latest": "1.2",})", AnswerError::notJson },
        { R"({"latest": '1.2'})", AnswerError::notJson },
        { R"({latest: "1.2"})", AnswerError::notJson },
        { R"({"latest": "1.2"} {})", AnswerError::notJson },
        { R"({"latest": "1.2"}x)", AnswerError::notJson },
        { R"({"latest": "1.2", "n": 01})", AnswerError::notJson },
        { R"({"latest": "1.2", "n": +1})", AnswerError::notJson },
        { R"({"latest": "1.2", "n": 1.})", AnswerError::notJson },
        { R"({"latest": "1.2", "n": .5})", AnswerError::notJson },
        { R"({"latest": "1.2", "n": NaN})", AnswerError::notJson },
        { R"({"latest": "1.2", "n": tru})", AnswerError::notJson },
        { "{\"latest\": \"1.\x01\"}", AnswerError::notJson },              // raw control character in a string
        { "{\"latest\": \"1.2\xc0\xaf\"}", AnswerError::notJson },         // overlong UTF-8
        { "{\"latest\": \"1.2\xed\xa0\x80\"}", AnswerError::notJson },     // encoded surrogate
        { "{\"latest\": \"1.2\xf4\x90\x80\x80\"}", AnswerError::notJson }, // beyond U+10FFFF
        { "{\"latest\": \"1.2\xe2\x82\"}", AnswerError::notJson },         // cut sequence
        { R"({"latest": "1.2\ud800"})", AnswerError::notJson },            // lone high surrogate
        { R"({"latest": "1.2\udc00"})", AnswerError::notJson },            // lone low surrogate
        { R"({"latest": "1.2\x"})", AnswerError::notJson },
        { std::string ("{\"latest\": \"1.2\"}\0", 18), AnswerError::notJson },
        // Deep nesting: the limit is reached, not the stack.
        { "{\"latest\": \"1.2\", \"n\": " + deep + closing + "}", AnswerError::tooDeep },
        { std::string (100000, '['), AnswerError::tooLong },
        { std::string (maxAnswerBytes, '['), AnswerError::tooDeep },
        // Huge numbers, anywhere in the answer.
        { R"({"latest": 1e400})", AnswerError::hugeNumber },
        { R"({"latest": "1.2", "n": -1e400})", AnswerError::hugeNumber },
        { R"({"latest": "1.2", "n": 1e-400})", AnswerError::hugeNumber },
        { R"({"latest": 123456789012345678901234567890})", AnswerError::hugeNumber },
        { "{\"latest\": \"1.2\", \"n\": " + std::string (5000, '9') + "}", AnswerError::hugeNumber },
        // Not an object, or no version.
        { R"(["1.2"])", AnswerError::notObject },
        { R"("1.2")", AnswerError::notObject },
        { "12", AnswerError::notObject },
        { "null", AnswerError::notObject },
        { "{}", AnswerError::noVersion },
        { R"({"latest": ""})", AnswerError::noVersion },
        { R"({"latest": "   ", "version": "1.2"})", AnswerError::noVersion }, // blanks are a version, then trimmed
        { R"({"macVersion": "1.3"})", AnswerError::noVersion },
        { R"({"download": {"mac": "https://m"}})", AnswerError::noVersion },
        // Control characters in kept texts.
        { R"({"latest": "1.2\u0000evil"})", AnswerError::badText },
        { R"({"latest": "1.2\nSecond line"})", AnswerError::badText },
        { R"({"latest": "1.2", "page": "https://t.audio/\u0085"})", AnswerError::badText },
        // Addresses other than https.
        { R"({"latest": "1.2", "page": "file:///etc/passwd"})", AnswerError::addressRefused },
        { R"j({"latest": "1.2", "page": "javascript:alert(1)"})j", AnswerError::addressRefused },
        { R"({"latest": "1.2", "page": "http://tolmar.audio/vesk"})", AnswerError::addressRefused },
        { R"({"latest": "1.2", "page": "http://127.0.0.1/vesk"})", AnswerError::addressRefused },
        { R"({"latest": "1.2", "download": {"linux": "http://tolmar.audio/v.tgz"}})", AnswerError::addressRefused },
        { R"({"latest": "1.2", "download": {"linux": "ftp://tolmar.audio/v.tgz"}})", AnswerError::addressRefused },
    };
    // Every hostile case must be refused with its own error, and it must leave all three texts
    // empty.
    for (const auto& c : cases)
        check (c);
}

TEST (UpdateAnswer, TakesAnswersUpToTheCap)
{
    std::string body = R"({"latest": "1.2"})";
    // The body is padded with trailing spaces to exactly maxAnswerBytes, which shows that the cap
    // is inclusive: this body is read, and one byte more gives tooLong.
    body.resize (maxAnswerBytes, ' ');
    EXPECT_EQ ((int) read (body).error, (int) AnswerError::none);
    body += ' ';
    EXPECT_EQ ((int) read (body).error, (int) AnswerError::tooLong);

    // maxAnswerDepth - 1 arrays plus the enclosing object reach the depth limit exactly, and that
    // must still be accepted.
    const std::string nested = std::string (maxAnswerDepth - 1, '[') + std::string (maxAnswerDepth - 1, ']');
    EXPECT_EQ ((int) read ("{\"latest\": \"1.2\", \"n\": " + nested + "}").error, (int) AnswerError::none);
}
