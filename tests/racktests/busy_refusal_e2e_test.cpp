// An identification while a run is live is refused at once with "Component is busy". That
// is a refusal, not a failure: no "Error" event and no failure marker file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>

#include "component_host.h"
#include "file_fixture.h"

namespace {

racktest::Session* session = nullptr;
std::atomic<bool> identified{false};
std::atomic<int> errorEvents{0};
std::string busyAnswer;

// At the run's first event (it is live then), an identification from another thread.
void IdentifyDuringTheRun(const XmlObject& event) {
    if (event.GetTag() == xmldef::diagEvent &&
        event.GetAttributeValue(xmldef::caption, "") == "Error")
        ++errorEvents;
    if (identified.exchange(true))
        return;
    std::thread other(
        [] { busyAnswer = session->Execute("<id component=\"libvorlan.so\"/>").GetXmlString(); });
    other.join();
}

using BusyRefusal = racktest::InWorkFolder;

TEST_F(BusyRefusal, IsNoFailureNoErrorEventAndNoFailureMarker) {
    // A factory diagnostics CD: where a failure would write its marker.
    dvmSetFactory(true);
    dvmSetDiagsCD(true);
    racktest::UseRack("");
    racktest::Session live;
    session = &live;
    live.Identify();
    racktest::SetEventHook(&IdentifyDuringTheRun);
    const racktest::RunResult run =
        live.Run("chassisPowerZoneTest", "retries=\"0\" chassisNo=\"0\"");
    racktest::SetEventHook(nullptr);
    session = nullptr;
    dvmSetFactory(false);
    dvmSetDiagsCD(false);

    EXPECT_EQ(run.state, xmldef::passed);
    EXPECT_NE(busyAnswer.find("Component is busy"), std::string::npos) << busyAnswer;
    EXPECT_NE(busyAnswer.find("running: rack0 chassisPowerZoneTest"), std::string::npos)
        << busyAnswer;
    EXPECT_EQ(errorEvents.load(), 0);
    struct stat status {};
    EXPECT_NE(stat("libvorlan.so.failure.version", &status), 0) << "a failure marker was written";
}

}  // namespace
