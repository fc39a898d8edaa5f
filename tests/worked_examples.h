#pragma once
// The worked example of each brain-teaser as a user sees it: the key that
// chooses it at the menu, the answers typed at its questions, and the
// screen's rows (trailing blanks cut) from the first question down to the
// closing one. The unit tests, the terminal's end-to-end tests and the
// page's share these.

#include <string>
#include <vector>

namespace layout {

using Rows = std::vector<std::string>;

struct Answer {
  std::string question;
  std::string keys;
};

struct TrickSession {
  std::string key;
  std::vector<Answer> answers;  // up to the closing question
  Rows rows;                    // down to the closing question
};

inline const std::vector<TrickSession> workedExamples = {
    {"1",
     {{"Pick a number from 1 to 9 = ", "7\r"}},
     {"Pick a number from 1 to 9 = 7", "let's multiply that by 3: 7 x 3 = 21",
      "let's add 1 to that: 21 + 1 = 22", "now let's multiply THAT by 3: 22 x 3 = 66",
      "now add back the original number: 66 + 7 = 73", "",
      "You see, the answer will always end with a 3!",
      "Strike off the 3, and what's left is the ORIGINAL number! 7", "",
      "you wanna try another?"}},
    {"2",
     {{"pick any three numbers IN A ROW : ", "135\r"},
      {"pick any three numbers IN A ROW : ", "123\r"}},
     {"pick any three numbers IN A ROW : 135", "three numbers ---IN A ROW--- please.",
      "pick any three numbers IN A ROW : 123",
      "now let's reverse the order of the numbers : 321",
      "now let's subtract the smaller from the larger : 321 - 123 = 198", "",
      "You see, the answer will always be 198!", "", "you wanna try another?"}},
    {"3",
     {{"what is your AGE in years? = ", "35\r"},
      {"got any small change (under $1.00)?...how many cents? = ", "42\r"}},
     {"what is your AGE in years? = 35", "let's multiply that by 2: 35 x 2 = 70",
      "let's add 5 to that: 70 + 5 = 75", "now let's multiply that by 50: 75 x 50 = 3750",
      "and then subtract 365: 3750 - 365 = 3385",
      "got any small change (under $1.00)?...how many cents? = 42", "",
      "let's add that to what we've got so far: 3385 + 42 = 3427",
      "just for fun, let's add another 115: 3427 + 115 = 3542", "",
      "So, you must be 35 years old!", "     (...look at the first one or two digits) ...",
      "And you've only got 42 cents in your pocket", "     (...look at the last two digits) ...",
      "", "you wanna see that again?"}},
    {"4",
     {{"give me the NUMBER of the month you were BORN in = ", "7\r"},
      {"how old are you? = ", "35\r"}},
     {"give me the NUMBER of the month you were BORN in = 7",
      "let's multiply that by 2: 7 x 2 = 14", "let's add 5 to that: 14 + 5 = 19",
      "now let's multiply that by 50: 19 x 50 = 950", "how old are you? = 35", "",
      "let's add that to what we've got so far: 950 + 35 = 985",
      "now let's subtract 250: 985 - 250 = 735", "", "You were born in the month of July",
      "     ... (look at the first one or two digits) ...", "and you are 35 years old!",
      "     ... (look at the last two digits) ...", "", "you wanna try me again?"}},
};

}  // namespace layout
