// The game's banner notices (text and hold time), the captions of the draw
// item and the length of the animation of a received move.
#pragma once

namespace zervik {

// ---- Banner notices ----
inline constexpr const char* kCheckText = "Шах";
inline constexpr int kCheckBannerMs = 1500;
inline constexpr const char* kMateText = "Мат";
inline constexpr const char* kStalemateText = "Пат";
inline constexpr const char* kLostText = "Вы проиграли";
inline constexpr const char* kWonText = "Вы победили";
inline constexpr int kGameEndBannerMs = 3000;  // the four above
inline constexpr const char* kRepetitionText = "Позиция на доске повторилась 3 раза";
inline constexpr int kRepetitionBannerMs = 3000;
inline constexpr const char* kDrawText = "Ничья";
inline constexpr int kDrawBannerMs = 5000;
// The opponent's offer, shown as opponentName + kDrawOfferSuffix.
inline constexpr const char* kDrawOfferSuffix = " предлагает ничью";
inline constexpr int kDrawOfferBannerMs = 3000;
// The local player's offer, which goes out with the player's next move.
inline constexpr const char* kOfferMadeText = "Предложение вступит в силу по завершении хода";
inline constexpr int kOfferMadeBannerMs = 3000;

// ---- Captions of the draw item btnDraw ----
inline constexpr const char* kOfferDrawCaption = "Предложить ничью";
inline constexpr const char* kAcceptDrawCaption = "Согласиться с ничьей";
inline constexpr const char* kDrawOfferedCaption = "Ничья предложена";

// A received move glides over this many ticks of kAnimationTickMs.
inline constexpr int kAnimationTicks = 30;

// The promotion chooser's picture: four pieces side by side, each picked by
// a press inside its 59 x 59 area.
inline constexpr int kPickTop = 6;
inline constexpr int kPickBottom = 64;
inline constexpr int kPickLeft[4] = {6, 71, 136, 201};
inline constexpr int kPickWidth = 59;

}  // namespace zervik
