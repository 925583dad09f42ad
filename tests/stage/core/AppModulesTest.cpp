/*
 * Checks that an app builds a module on its first request, returns the same one afterwards and
 * destroys modules newest first. The module types write their creation and end into one shared
 * journal. Each test clears it, lets the app go out of scope in an inner block and only then
 * compares the journal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/time/App.h"

using namespace Stage;

namespace {

// Kept outside the app because module destructors still write to it while the app is being torn
// down.
std::vector<std::string> journal;

struct Clock : AppModule {
  explicit Clock(App&) { journal.push_back("make Clock"); }
  ~Clock() override { journal.push_back("end Clock"); }
  int ticks = 0;
};

// Makes the clock on the way, and reads it again while it goes.
struct Mixer : AppModule {
  // Asking for the clock here completes it before the mixer, so the clock counts as older and is
  // destroyed later. That order is what lets the mixer's destructor still read the 7 set here.
  explicit Mixer(App& app) : app_(app) {
    app.Module<Clock>().ticks = 7;
    journal.push_back("make Mixer");
  }
  ~Mixer() override { journal.push_back("end Mixer, clock at " + std::to_string(app_.Module<Clock>().ticks)); }
  App& app_;
};

struct Screen : AppModule {
  explicit Screen(App&) { journal.push_back("make Screen"); }
  ~Screen() override { journal.push_back("end Screen"); }
};

TEST(AppModulesTest, EachModuleIsMadeOnceOnFirstUse) {
  journal.clear();
  {
    App app;
    Clock& first = app.Module<Clock>();
    first.ticks = 3;
    EXPECT_EQ(&app.Module<Clock>(), &first);
    EXPECT_EQ(app.Module<Clock>().ticks, 3);
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"make Clock", "end Clock"}));
}

TEST(AppModulesTest, ModulesGoNewestFirstAndAGoingOneStillReadsAnOlderOne) {
  journal.clear();
  {
    App app;
    app.Module<Screen>();
    app.Module<Mixer>();  // makes the clock before it joins
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"make Screen", "make Clock", "make Mixer", "end Mixer, clock at 7",
                                               "end Clock", "end Screen"}));
}

}  // namespace
