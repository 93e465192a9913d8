// The main of the test executables. GoogleTest tells an exception that is no std::exception only as "Unknown
// C++ exception"; the engine's Exception is one, so its message would be lost. The failure is told while the
// exception is still the one being handled: the result printer is handed the failure with the Exception's
// message and code in place of those words.
#include "korvan/core/Exception.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

namespace
{

// The engine Exception being handled, as text; empty when none is, or it is of another type.
std::string HandledException()
{
    const std::exception_ptr handled = std::current_exception();
    if (!handled)
        return "";
    try
    {
        std::rethrow_exception(handled);
    }
    catch (const Korvan::Exception& e)
    {
        return "Korvan::Exception with message \"" + std::string(e.GetMessage().GetCString()) + "\" (code " +
               std::to_string(e.GetCode()) + ")";
    }
    catch (...)
    {
    }
    return "";
}

// GoogleTest's result printer, handed each failure of an unknown exception with what the exception says.
class ExceptionTeller : public testing::TestEventListener
{
public:
    explicit ExceptionTeller(testing::TestEventListener* printer) : printer(printer) {}

    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        static const std::string unknown = "Unknown C++ exception";
        const std::string message = result.message();
        const std::string told = HandledException();
        if (told.empty() || message.compare(0, unknown.size(), unknown) != 0)
        {
            printer->OnTestPartResult(result);
            return;
        }
        printer->OnTestPartResult(testing::TestPartResult(result.type(), result.file_name(),
                                                          result.line_number(),
                                                          (told + message.substr(unknown.size())).c_str()));
    }

    void OnTestProgramStart(const testing::UnitTest& u) override { printer->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override
    {
        printer->OnTestIterationStart(u, i);
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override
    {
        printer->OnEnvironmentsSetUpStart(u);
    }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { printer->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const testing::TestSuite& s) override { printer->OnTestSuiteStart(s); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseStart(const testing::TestCase& s) override
    {
        printer->OnTestCaseStart(s);
    }
#endif
    void OnTestStart(const testing::TestInfo& t) override
    {
        printer->OnTestStart(t);
    }
    void OnTestDisabled(const testing::TestInfo& t) override
    {
        printer->OnTestDisabled(t);
    }
    void OnTestEnd(const testing::TestInfo& t) override
    {
        printer->OnTestEnd(t);
    }
    void OnTestSuiteEnd(const testing::TestSuite& s) override
    {
        printer->OnTestSuiteEnd(s);
    }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseEnd(const testing::TestCase& s) override
    {
        printer->OnTestCaseEnd(s);
    }
#endif
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override
    {
        printer->OnEnvironmentsTearDownStart(u);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override
    {
        printer->OnEnvironmentsTearDownEnd(u);
    }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override
    {
        printer->OnTestIterationEnd(u, i);
    }
    void OnTestProgramEnd(const testing::UnitTest& u) override
    {
        printer->OnTestProgramEnd(u);
    }

private:
    std::unique_ptr<testing::TestEventListener> printer;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    // Without a printer (a flag of GoogleTest's own may have removed it) there is nothing to tell.
    if (testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer()))
        listeners.Append(new ExceptionTeller(printer));
    return RUN_ALL_TESTS();
}
