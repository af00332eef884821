#pragma once

namespace quizora {

// The one-key shortcuts of the game window's buttons. None is a letter A to D or a digit 1 to
// 4, which choose an answer; each is its key's character and, for the window, its key code.
namespace PlayKey {
    inline constexpr char Start = 'S';
    inline constexpr char FinalAnswer = 'F';
    inline constexpr char TakeTheMoney = 'T';
    inline constexpr char FiftyFifty = '5';
    inline constexpr char AskTheAudience = 'U';
    inline constexpr char PhoneAFriend = 'P';
} // namespace PlayKey

} // namespace quizora
