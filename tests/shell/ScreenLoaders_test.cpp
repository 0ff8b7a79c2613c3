#include "forms/Screens.h"
#include "shell/ScreenLoaders.h"

#include <gtest/gtest.h>

using namespace bx::forms;
using namespace bx::screens;

namespace {

// Two screens of one system name: the program's own and a test's stand-in.
template <int Which>
class Reception : public Screen
{
public:
    Reception() : Screen(kScreen, {}) {}
    static constexpr ScreenSpec kScreen{.name = "frm_Reception", .caption = "Reception", .width = 3000, .height = 1500};
};
using Program = Reception<0>;
using StandIn = Reception<1>;

class ScreenLoadersTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        setStandIn(QStringLiteral("frm_Reception"), nullptr);
        registerScreen(QStringLiteral("frm_Reception"), nullptr);
        Screens::resetForTests();
    }
};

TEST_F(ScreenLoadersTest, AStandInTakesThePlaceOfTheProgramsLoaderUntilItIsCleared)
{
    EXPECT_EQ(loadScreen(QStringLiteral("frm_Reception")), nullptr);   // not part of the program
    registerScreen(QStringLiteral("frm_Reception"), [] { return &Screens::get<Program>(); });
    setStandIn(QStringLiteral("frm_Reception"), [] { return &Screens::get<StandIn>(); });
    Screen *loaded = loadScreen(QStringLiteral("frm_Reception"));
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, Screens::find<StandIn>());

    Screens::resetForTests();
    setStandIn(QStringLiteral("frm_Reception"), nullptr);
    loaded = loadScreen(QStringLiteral("frm_Reception"));
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, Screens::find<Program>());
}

TEST_F(ScreenLoadersTest, TheLoadedScreenOfTheNameComesFirstAndIsHiddenAndShownByName)
{
    Screen &loaded = Screens::get<Program>();
    setStandIn(QStringLiteral("frm_Reception"), [] { return &Screens::get<StandIn>(); });
    EXPECT_EQ(loadScreen(QStringLiteral("frm_Reception")), &loaded);
    EXPECT_EQ(Screens::find<StandIn>(), nullptr);

    showScreen(QStringLiteral("frm_Reception"));
    EXPECT_TRUE(loaded.isVisible());
    hideScreen(QStringLiteral("frm_Reception"));
    EXPECT_FALSE(loaded.isVisible());
    hideScreen(QStringLiteral("frm_Elsewhere"));   // not loaded: nothing happens
    EXPECT_EQ(loadedScreen(QStringLiteral("frm_Elsewhere")), nullptr);
}

} // namespace
