#pragma once
// Debug-console commands that steer the service stand-ins, so that every branch of the
// game's ads, social login and sign-in can be played without the outside services:
//
//   ads.available on|off          rewarded videos become available or not
//   ads.reward [AMOUNT [NAME]]    the next rewarded video earns this reward (1 "coins")
//   ads.skip                      the next rewarded video is closed before its reward
//   ads.fail                      the next rewarded video fails to show
//   inters.load|inters.show RESULT [FRAMES]
//   login.ok|login.fail|login.cancel [FRAMES]   the next social login
//   fb.OPERATION RESULT [FRAMES]  OPERATION: init, login, graph, request, share, applink
//   apple.OPERATION RESULT [FRAMES]  OPERATION: state, quick, login
//   apple.credential authorized|revoked|notfound   what the state request answers
//   apple.revoke [TEXT]           the user revokes the app's access
//   apple.supported on|off
//
// RESULT is succeed, fail or cancel; FRAMES how many frames the answer takes (1).
#include "stage/console/Console.h"
#include "stage/time/App.h"

namespace Framework::Sdk {

// Registers the commands (those already there stay as they are).
void RegisterServiceCommands(Stage::Console& console, Stage::App& app);

}  // namespace Framework::Sdk
