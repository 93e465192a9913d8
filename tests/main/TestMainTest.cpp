// The test executables' main: a test that ends by an engine Exception is told with the Exception's message
// and code, where it would be an "Unknown C++ exception"; every other failure is told as GoogleTest tells it.
// The tests that throw exist only in a child process that this test starts for them.
#include "korvan/core/Exception.h"
#include "tests/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{

const char* const ThrowingVariable = "KORVAN_TEST_MAIN_THROWING";

class ThrowsInSetUp : public testing::Test
{
protected:
    void SetUp() override { throw Korvan::Exception("the fixture could not start", 3); }
};

// A test that throws what its function does, registered where the child is asked for them.
template <class Fixture> class Throwing : public Fixture
{
public:
    explicit Throwing(void (*body)()) : body(body) {}
    void TestBody() override { body(); }

private:
    void (*body)();
};

template <class Fixture> void Register(const char* suite, const char* name, void (*body)())
{
    testing::RegisterTest(suite, name, nullptr, nullptr, __FILE__, __LINE__,
                          [body]() -> Fixture* { return new Throwing<Fixture>(body); });
}

const bool registered =
    std::getenv(ThrowingVariable) &&
    (Register<testing::Test>("Throwing", "Engine", [] { throw Korvan::Exception("a file went missing", 7); }),
     Register<testing::Test>("Throwing", "Standard", [] { throw std::runtime_error("out of range"); }),
     Register<testing::Test>("Throwing", "Other", [] { throw 5; }),
     Register<ThrowsInSetUp>("ThrowingInSetUp", "Engine", [] {}), true);

struct Case
{
    const char* test;
    const char* told;
};

TEST(TestMainTest, AnExceptionThatEndsATestIsToldWithWhatItSays)
{
    EXPECT_FALSE(registered);
    for (const Case& c :
         {Case{"Throwing.Engine",
               "Korvan::Exception with message \"a file went missing\" (code 7) thrown in the test body."},
          Case{"ThrowingInSetUp.Engine",
               "Korvan::Exception with message \"the fixture could not start\" (code 3) thrown in SetUp()."},
          Case{"Throwing.Standard",
               "C++ exception with description \"out of range\" thrown in the test body."},
          Case{"Throwing.Other", "Unknown C++ exception thrown in the test body."}})
    {
        SCOPED_TRACE(c.test);
        std::string output;
        const int status =
            KorvanTest::RunThisExecutable(c.test, {std::string(ThrowingVariable) + "=1"}, &output);
        EXPECT_EQ("exit status 1", KorvanTest::EndOf(status));
        EXPECT_NE(std::string::npos, output.find(std::string("Failure\n") + c.told + "\n")) << output;
        EXPECT_NE(std::string::npos, output.find("[  FAILED  ] " + std::string(c.test))) << output;
    }
}

} // namespace
