// Unit initialisation and finalisation pairs: inits in registration order, finals in reverse,
// only for units whose init completed, each at most once.
#include <gtest/gtest.h>

#include <vcl.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs three registered units through initializeUnits and finalizeUnits and compares the order of
// their calls. Each function appends a line to this shared log, and two flags make the second init
// or the first final throw. SetUp clears the log and flags, because the units and these globals
// outlive each test.
std::vector<std::string> calls;
bool failSecondInit = false;
bool failFirstFinal = false;

void initFirst() { calls.push_back("init first"); }
void finalFirst() {
    calls.push_back("final first");
    if (failFirstFinal) throw std::runtime_error("first final failed");
}
void initSecond() {
    // Throws before logging, so a failed init leaves no entry; finalFirst logs first and throws
    // afterwards.
    if (failSecondInit) throw std::runtime_error("second init failed");
    calls.push_back("init second");
}
void finalSecond() { calls.push_back("final second"); }
void initThird() { calls.push_back("init third"); }
void finalThird() { calls.push_back("final third"); }

}  // namespace

// The order of these three lines is the order the tests expect for the inits.
VCL_UNIT(First, initFirst, finalFirst)
VCL_UNIT(Second, initSecond, finalSecond)
VCL_UNIT(Third, initThird, finalThird)

namespace {

class Units : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        failSecondInit = failFirstFinal = false;
    }
    void TearDown() override {
        // The flags are cleared first so that finalFirst cannot throw out of TearDown while units
        // left initialised by a test are finalised.
        failSecondInit = failFirstFinal = false;
        vcl::finalizeUnits();
    }
};

TEST_F(Units, InitsInOrderFinalsInReverse) {
    vcl::initializeUnits();
    vcl::finalizeUnits();
    EXPECT_EQ(calls, (std::vector<std::string>{"init first", "init second", "init third",
                                               "final third", "final second", "final first"}));
}

TEST_F(Units, EachRunsOnceUntilBalanced) {
    vcl::initializeUnits();
    vcl::initializeUnits();
    vcl::finalizeUnits();
    vcl::finalizeUnits();
    // Three inits and three finals: the repeated calls add nothing.
    EXPECT_EQ(calls.size(), 6u);
}

TEST_F(Units, AFailedInitStopsTheRestAndOnlyCompletedUnitsAreFinalised) {
    failSecondInit = true;
    EXPECT_THROW(vcl::initializeUnits(), std::runtime_error);
    vcl::finalizeUnits();
    // The third init is never reached, and the second unit, whose init threw, gets no final.
    EXPECT_EQ(calls, (std::vector<std::string>{"init first", "final first"}));
}

TEST_F(Units, AFailingFinalStillLetsTheOthersRunThenRaises) {
    vcl::initializeUnits();
    failFirstFinal = true;
    // The first unit is finalised last; the others have run by then.
    EXPECT_THROW(vcl::finalizeUnits(), std::runtime_error);
    EXPECT_EQ(calls.back(), "final first");
    // Three inits plus three finals, the throwing one included, since it logs before it throws.
    EXPECT_EQ(calls.size(), 6u);
}

}  // namespace
