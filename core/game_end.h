// The ways a game ends on one copy. TGame::EndGame carries out each in the
// same order: the notices, `gameOver`, the result line (with the message that
// tells the other copy before or after it), then the turn; the table of
// core/game_end.cpp says which of these steps each one takes.
#pragma once

namespace zervik {

enum TGameEnding {
  geBareKingsAfterLocalMove,     // only two kings left after a local move
  geBareKingsAfterReceivedMove,  // ... after a received move
  geRepetitionFound,             // the third occurrence after a local move
  geRepetitionReceived,          // "nl1/2-1/2": the other copy found it
  geStalemateAnswer,             // a received move stalemates this copy
  geStalemated,                  // ... and its glide has ended
  geMated,                       // the glide of a mating move has ended
  geOpponentStalemated,          // "l1/2-1/2": the other copy is stalemated
  geOpponentMated,               // "a++": the other copy is mated
  geDrawAgreed,                  // "dra" sent or received
};

}  // namespace zervik
