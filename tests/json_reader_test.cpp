// The reader of the tests' data files: every kind of value, and a text that
// is not JSON or a value asked for what it is not refused with where and
// why, so that a slip in a data file shows as its own failure rather than
// as a wrong expectation.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fixtures/json.h"

namespace {

// Runs short JSON texts through json::parse, json::read and the accessors of json::Value, and
// compares what comes out with the expected value or the exact words of the error. Refusals are
// checked through errorOf, which turns a thrown json::Error into its message, so that one string
// comparison tells both whether the call failed and why. A call that throws nothing gives "no
// error", which matches none of the expected messages; an exception of another type passes through
// and fails the test.
std::string errorOf(const std::function<void()>& use) {
  try {
    use();
  } catch (const json::Error& error) {
    return error.what();
  }
  return "no error";
}

TEST(JsonReader, ReadsEveryKindOfValue) {
  const json::Value value = json::parse(R"( {"texts": ["a\"\\\/\b\f\n\r\tz", "\u0041\u007e", ""],
      "numbers": [0, -12, 2.5e2, 1E-1, 7.25], "object": {"inner": {}}, "others": [true, false, null, []]} )");
  const json::Value::Array& texts = value["texts"].array();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].string(), "a\"\\/\b\f\n\r\tz");
  EXPECT_EQ(texts[1].string(), "A~");
  EXPECT_EQ(texts[2].string(), "");
  const json::Value::Array& numbers = value["numbers"].array();
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers[0].integer(), 0);
  EXPECT_EQ(numbers[1].integer(), -12);
  // 2.5e2 is written with a fraction and an exponent but its value is 250, so integer() has to
  // judge the value and not the spelling.
  EXPECT_EQ(numbers[2].integer(), 250);
  EXPECT_DOUBLE_EQ(numbers[3].number(), 0.1);
  EXPECT_DOUBLE_EQ(numbers[4].number(), 7.25);
  EXPECT_EQ(errorOf([&] { value["object"]["inner"]["missing"]; }), "no member \"missing\"");
  const json::Value::Array& others = value["others"].array();
  ASSERT_EQ(others.size(), 4u);
  EXPECT_TRUE(others[3].array().empty());
}

TEST(JsonReader, RefusesATextThatIsNotJsonSayingWhereAndWhy) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1 column 1: the text ends where a value should be"},
      {"  \n ", "line 2 column 2: the text ends where a value should be"},
      {"[1, 2", "line 1 column 6: expected ',' or ']' in an array"},
      {"[1, 2,]", "line 1 column 7: expected a value"},
      {"[\n  1,\n  x]", "line 3 column 3: expected a value"},
      {"{\"a\" 1}", "line 1 column 6: expected ':' after a member's name"},
      {"{\"a\": 1,}", "line 1 column 9: expected a member's name"},
      {"{\"a\": 1 \"b\": 2}", "line 1 column 9: expected ',' or '}' in an object"},
      {"\"abc", "line 1 column 5: the text ends inside a string"},
      {"\"a\nb\"", "line 1 column 3: a control character inside a string"},
      {"\"a\\qb\"", "line 1 column 4: an unknown escape"},
      {"\"\\u12\"", "line 1 column 4: expected four hexadecimal digits after \\u"},
      {"\"\\u00e9\"", "line 1 column 2: a \\u escape beyond ASCII, which this reader leaves out"},
      {"tru", "line 1 column 1: expected a value"},
      {"-", "line 1 column 2: expected a value"},
      {"1.", "line 1 column 3: expected a digit after the decimal point"},
      {"1e+", "line 1 column 4: expected a digit in the exponent"},
      {"- 1", "line 1 column 2: expected a value"},
      {"[01]", "line 1 column 3: expected ',' or ']' in an array"},
      {"1e999", "line 1 column 1: a number out of range"},
      {"[1] x", "line 1 column 5: text after the value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { json::parse(c.text); }), c.error) << "text: " << c.text;
  }
}

TEST(JsonReader, RefusesAValueAskedForAKindItIsNot) {
  // 3e9 is whole but above 2147483647, the largest 32-bit int, so it fails for its size where 0.5
  // fails for its fraction.
  const json::Value value = json::parse(R"({"text": "7", "half": 0.5, "big": 3e9, "list": [1]})");
  const struct {
    const char* use;
    std::function<void()> ask;
    const char* error;
  } cases[] = {
      {"a string as a number", [&] { value["text"].number(); }, "expected a number"},
      {"a number as a string", [&] { value["half"].string(); }, "expected a string"},
      {"a fraction as a whole number", [&] { value["half"].integer(); },
       "expected a whole number that an int holds"},
      {"beyond an int", [&] { value["big"].integer(); },
       "expected a whole number that an int holds"},
      {"an array as an object", [&] { value["list"]["text"]; }, "expected an object"},
      {"an object as an array", [&] { value.array(); }, "expected an array"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.ask), c.error) << c.use;
}

TEST(JsonReader, NamesTheFileOfAnError) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("brainteasers_json_" + std::to_string(getpid()) + ".json");
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before json::read opens it.
  std::ofstream(file) << "{\n  \"row\": 3,\n  \"column\": }\n";
  EXPECT_EQ(errorOf([&] { json::read(file); }),
            file.string() + ": line 3 column 13: expected a value");
  // Removing the file cleans up and also sets up the next check, a path that no longer exists.
  std::filesystem::remove(file);
  EXPECT_EQ(errorOf([&] { json::read(file); }), file.string() + ": cannot be read");
}

}  // namespace
