// Every text that the dialog screens, the menu bar and the match show, each
// defined once. The window draws them and the headless copy keeps them, so
// both show the same words.
#pragma once

#include <string>

#include "core/game_constants.h"  // the draw item's captions and the game's notices

namespace zervik {

// ---- Menu bar ----
inline constexpr const char* kNewGameCaption = "Новая игра";
inline constexpr const char* kOptionsCaption = "Опции";
inline constexpr const char* kAboutCaption = "О программе";
inline constexpr const char* kExitCaption = "Выход";
// Captions of the menu items 0-4 in their order.
inline constexpr const char* kMenuCaptions[] = {kNewGameCaption, kOptionsCaption, kAboutCaption,
                                                kExitCaption, kOfferDrawCaption};
inline constexpr const char* kExitQuestion = "Вы уверены, что хотите выйти?";

// ---- Panel buttons ----
inline constexpr const char* kMainMenuModem = "Игра по модему";
inline constexpr const char* kMainMenuLan = "Игра по локальной сети";
inline constexpr const char* kBackCaption = "Назад";
inline constexpr const char* kOkCaption = "ОК";  // Cyrillic letters
inline constexpr const char* kServerCaption = "Сервер";
inline constexpr const char* kConnectCaption = "Подключиться";
inline constexpr const char* kWaitForCallCaption = "Ожидание подключения";
inline constexpr const char* kBlackCaption = "Черные";
inline constexpr const char* kWhiteCaption = "Белые";
inline constexpr const char* kYesCaption = "Да";
inline constexpr const char* kNoCaption = "Нет";

// ---- Prompts ----
inline constexpr const char* kWaitingForCallText = "Ожидание соединения...";
inline constexpr const char* kHostPromptText = "Укажите ip адрес или имя сервера:";
inline constexpr const char* kModemPortPromptText = "Укажите порт модема:";
inline constexpr const char* kPhonePromptText = "Введите телефонный номер:";
inline constexpr const char* kDiallingText = "Набор номера...";
inline constexpr const char* kAwaitingConsentText = "Ожидание подтверждения";
inline constexpr const char* kNamePromptText = "Введите имя:";
inline constexpr const char* kWaitingForOpponentText = "Ожидание другого игрока";
inline constexpr const char* kPulseDiallingText = "Импульсный";
inline constexpr const char* kToneDiallingText = "Тоновый";
inline std::string NewGameQueryText(const std::string& opponentName) {
  return opponentName + " желает начать новую игру. Вы согласны?";
}
inline std::string RefusalText(const std::string& opponentName) {
  return opponentName + " отказался начинать новую игру";
}

// ---- The server's addresses on its waiting screen ----
inline constexpr const char* kServerAddressCaption = "Адрес для подключения:";
inline constexpr const char* kServerAddressesCaption = "Адреса для подключения:";
// Without an address of its own, the server names its port.
inline std::string ServerPortText(int port) { return "Порт " + std::to_string(port); }

// ---- The servers found on the LAN, on the address screen ----
inline constexpr const char* kFoundServersCaption = "Серверы в локальной сети:";
inline constexpr const char* kSearchingServersText = "Поиск серверов...";

// ---- What the links report, in words ----
// A failed connection attempt, by what went wrong; the first for any way
// not named below.
inline constexpr const char* kServerNotFoundText = "Сервер с таким именем не найден";
inline constexpr const char* kHostNotFoundText = "Имя сервера не найдено";
inline constexpr const char* kConnectionRefusedText = "Сервер не ожидает соединения";
inline constexpr const char* kConnectTimeoutText = "Сервер не отвечает";
inline constexpr const char* kNetworkUnreachableText = "Сервер недоступен по сети";
inline constexpr const char* kBadAddressText = "Неверный адрес сервера";
// The program at the other end is no Zervik (it sent no version).
inline constexpr const char* kNotZervikText = "На другой стороне не Zervik";
inline std::string PortTakenText(int port) { return "Порт " + std::to_string(port) + " занят"; }
inline std::string PortUnavailableText(int port) {
  return "Порт " + std::to_string(port) + " недоступен";
}
// "Порт COM3 не найден": `portName` is the device name with its number.
inline std::string PortNotFoundText(const std::string& portName) {
  return "Порт " + portName + " не найден";
}
inline constexpr const char* kRingText = "Подключение...";
inline constexpr const char* kBusyText = "Линия занята";
inline constexpr const char* kInitFailedText = "Ошибка при инициализации модема";
inline constexpr const char* kNoCarrierText = "Нет несущей";
inline constexpr const char* kNoDialToneText = "Нет гудка";
inline constexpr const char* kModemErrorText = "Ошибка модема";
inline constexpr const char* kVoiceText = "Ответил голос";
inline constexpr const char* kNoAnswerText = "Абонент не отвечает";

// ---- Banners of the match ----
inline constexpr const char* kVersionMismatchText =
    "Соединение невозможно, у вашего оппонента другая версия Zervik";
inline std::string OpponentLeftText(const std::string& opponentName) {
  return opponentName + " вышел из игры";
}
// A dropped link is being resumed: both copies wait for each other.
inline constexpr const char* kResumeWaitText = "Связь потеряна. Ожидание соперника...";
// The two copies came back with different games.
inline constexpr const char* kGamesDifferText = "Партии не совпадают, игра прервана";

}  // namespace zervik
