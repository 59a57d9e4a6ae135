// Test: construction, persistence, the run life cycle, results and progress events.
#include "test/test.h"

#include <climits>
#include <cstdlib>

#include "component/entry_points.h"
#include "component/test_component.h"
#include "device/device.h"
#include "persist/stream_ops.h"
#include "test/prompt.h"
#include "test/run_settings.h"
#include "util/caught_error.h"
#include "vex/platform.h"
#include "vex/strings.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {
// Drives a test through one run and turns whatever happens into a result document. Run claims the
// running mark, checks the device, reads the settings, then loops over DoRun until a try passes,
// the tries are used up or the run is canceled. Each ending goes through Block, Pass, Abort or
// Fail, which set the state before GetTestResult collects output, time and error. Exceptions
// thrown once the run has begun are converted into an error object and a failed result. The state,
// percentage and operation caption are shared by progress events and the result.
constexpr char kFrontEnd[] = "frontEnd";

// Clears the device's busy flag however the run ends, so a failure while sending an event
// cannot leave the device blocked for good.
class BusyGuard {
  public:
    // A null device makes the guard do nothing, which is how Run skips the flag for tests that do
    // not lock their device.
    explicit BusyGuard(Device* device) : device(device) {
        if (device != nullptr)
            device->SetBusyFlag(true);
    }
    ~BusyGuard() {
        if (device != nullptr)
            device->SetBusyFlag(false);
    }
    // A copy would clear the flag when it died, while the original still needs it set.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    Device* device;
};

const char* FlagText(bool on) {
    return on ? "1" : "0";
}
}  // namespace

Test::Test() : Test(std::string(), nullptr) {}

Test::Test(const std::string& name, Device* device)
    : name(name),
      device(device),
      loop(0),
      recordNum(0),
      canceled(false),
      retries(0),
      currentTry(0),
      percentComplete(0),
      lastCpu(0),
      interactive(false),
      requiresMedia(false),
      requiresEquipment(false),
      requiresWindow(false),
      quick(false),
      complete(false),
      localOnly(false),
      singleThread(false),
      fieldtest(false),
      destructive(false),
      runMeNow(false),
      romTest(false),
      disableUITime(0),
      blankPromptTitle(false),
      prompt(new Prompt),
      superLedTest(false) {}

// The state text is read through GetStatus, so the copy takes it under the other test's lock. The
// prompt is a new object because each destructor deletes its own.
Test::Test(const Test& other)
    : Persistent(other),
      name(other.name),
      device(other.device),
      loop(other.loop.load()),
      recordNum(other.recordNum.load()),
      canceled(other.canceled.load()),
      retries(other.retries),
      currentTry(other.currentTry.load()),
      caption(other.caption),
      description(other.description),
      status(other.GetStatus()),
      percentComplete(other.percentComplete),
      errorObject(other.errorObject),
      operationCaption(other.operationCaption),
      lastCpu(other.lastCpu),
      interactive(other.interactive),
      requiresMedia(other.requiresMedia),
      requiresEquipment(other.requiresEquipment),
      requiresWindow(other.requiresWindow),
      quick(other.quick),
      complete(other.complete),
      localOnly(other.localOnly),
      singleThread(other.singleThread),
      fieldtest(other.fieldtest),
      destructive(other.destructive),
      runMeNow(other.runMeNow),
      romTest(other.romTest),
      disableUITime(other.disableUITime),
      blankPromptTitle(other.blankPromptTitle),
      unavailable(other.unavailable),
      prompt(new Prompt),
      superLedTest(other.superLedTest),
      timer(other.timer) {}

Test::~Test() {
    // A prompt thread uses this test and its prompt object until it ends.
    for (ConcurrentPrompt* running : concurrentPrompts)
        running->join();
    for (ConcurrentPrompt* running : concurrentPrompts)
        delete running;
    concurrentPrompts.clear();
    delete prompt;
}

// The atomics and the locked state text travel through plain locals, as Transfer works on ordinary
// variables. The order of the calls is the stored layout and must stay the same for both
// directions. Output, error object and parameter list are not part of it.
void Test::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    bool canceledFlag = canceled.load();
    int tryNumber = currentTry.load();
    std::string state = GetStatus();
    Transfer(stream, dir, name);
    TransferShared(stream, dir, device);
    int storedLoop = loop;
    int storedRecordNum = recordNum;
    Transfer(stream, dir, storedLoop);
    Transfer(stream, dir, storedRecordNum);
    loop = storedLoop;
    recordNum = storedRecordNum;
    Transfer(stream, dir, canceledFlag);
    Transfer(stream, dir, retries);
    Transfer(stream, dir, tryNumber);
    Transfer(stream, dir, caption);
    Transfer(stream, dir, description);
    Transfer(stream, dir, state);
    Transfer(stream, dir, percentComplete);
    Transfer(stream, dir, operationCaption);
    Transfer(stream, dir, lastCpu);
    Transfer(stream, dir, interactive);
    Transfer(stream, dir, requiresMedia);
    Transfer(stream, dir, requiresEquipment);
    Transfer(stream, dir, requiresWindow);
    Transfer(stream, dir, quick);
    Transfer(stream, dir, complete);
    Transfer(stream, dir, localOnly);
    Transfer(stream, dir, singleThread);
    Transfer(stream, dir, fieldtest);
    Transfer(stream, dir, destructive);
    Transfer(stream, dir, runMeNow);
    Transfer(stream, dir, romTest);
    Transfer(stream, dir, disableUITime);
    Transfer(stream, dir, unavailable);
    // A false direction means reading: only then do the locals hold new values to put back.
    if (!dir) {
        canceled.store(canceledFlag);
        currentTry.store(tryNumber);
        SetStatus(state);
    }
}

bool Test::IsBlocked() {
    return device != nullptr && device->IsBusy();
}

// Returns a copy made under the lock, so the caller's text cannot change when another thread sets
// the state.
std::string Test::GetStatus() const {
    std::lock_guard<std::mutex> lock(statusMutex);
    return status;
}

void Test::SetStatus(const std::string& state) {
    std::lock_guard<std::mutex> lock(statusMutex);
    status = state;
}

void Test::AddParameter(Parameter* parameter) {
    parameters.Insert(parameter);
}

void Test::DeclareParameters() {
    parameters.Clear();
    SetParameters();
}

// The text stays: the string buffer reports everything up to the furthest position ever
// written, so a shorter later try leaves the tail of a longer earlier one.
void Test::ClearOutput() {
    output.flush();
    // Writing restarts at the front: after "abcdef", a new "xy" makes the buffer read "xycdef".
    output.seekp(0);
}

// The exchange sets the mark and returns its former value in one step, so of two threads claiming
// together just one sees false and owns the run.
Test::RunClaim::RunClaim(Test& test) : test(test), owned(!test.running.exchange(true)) {}

// A refused claim must leave the mark alone, since it belongs to the run in progress.
Test::RunClaim::~RunClaim() {
    if (owned)
        test.running.store(false);
}

// The claim lives until this method returns, so the mark also covers building the result and is
// released if an exception escapes.
std::string Test::Run(XmlObject& command) {
    RunClaim claim(*this);
    if (!claim.Owned())
        return AlreadyRunningResult(command);
    return Run(command, claim);
}

std::string Test::AlreadyRunningResult(const XmlObject& command) const {
    // Every member a run writes belongs to the live run: only the request and the names,
    // which no run changes, go into this answer.
    const std::string deviceName = device != nullptr ? device->GetName() : std::string();
    XmlObject result =
        EventObject(xmldef::testResult, device != nullptr ? &deviceName : nullptr, name, 0,
                    xmldef::blocked, DecimalPrefix(command.GetAttributeValue(xmldef::loop, "")),
                    DecimalPrefix(command.GetAttributeValue(xmldef::recordNum, "")), std::string());
    XmlObject outputElement;
    outputElement.SetTag(xmldef::output);
    result.AddObject(std::move(outputElement));
    // The time is given as zero because the timer belongs to the live run.
    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(0));
    return result.GetXmlString();
}

std::string Test::Run(XmlObject& command, const RunClaim& /*claim*/) {
    operationCaption.clear();
    superLedTest = command.GetAttributeValue(xmldef::superLedTest, "0") != "0";
    errorObject = XmlObject();
    if (device == nullptr)
        throw VexError(VORLAN_ERROR_DEVICE_NOT_FOUND, "");
    if (IsBlocked())
        return Block();

    BusyGuard busy(LocksDevice() ? device : nullptr);
    loop = DecimalPrefix(command.GetAttributeValue(xmldef::loop, ""));
    recordNum = DecimalPrefix(command.GetAttributeValue(xmldef::recordNum, ""));
    canceled.store(false);
    Begin();

    try {
        retries = romTest ? 0 : RetryCount(command.GetAttributeValue(xmldef::retries, "1"));
        if (retries > kMaxRetries || retries < 0)
            throw FrontendError(Translate("Parameter outside acceptable range"), "");
        timer.Start();
        DoSetup(command);
        lastCpu = 0;
        dbgprintf("%s\n", command.GetXmlString().c_str());
        DeclareParameters();
        parameters.Parse(command);

        bool passed = false;
        for (int i = 0; i <= retries && !passed; ++i) {
            currentTry.store(i + 1);
            command.SetAttribute(xmldef::currentTry, std::to_string(i + 1));
            try {
                ClearOutput();
                if (IsCanceled())
                    break;
                try {
                    passed = DoRun(command);
                } catch (VexError&) {
                    RecordCpu();
                    throw;
                }
                RecordCpu();
            } catch (VexError& error) {
                // Only the last try's error is reported, always as a plain VexError. A run
                // canceled meanwhile ends canceled, as it does when the last try returns
                // false: the operator stopped it, the hardware was not found faulty.
                if (i == retries && !IsCanceled())
                    throw VexError(error);
            }
        }
        DoCleanup(command);
        if (IsCanceled())
            return Abort();
        return passed ? Pass() : Fail();
    } catch (...) {
        const caught::Failure failure = caught::Current();
        VexError* error = failure.Error();
        if (error == nullptr)
            return HandleError(failure.kind == caught::Kind::Foreign ? failure.reason : "");
        if (failure.kind == caught::Kind::FrontendError || device == nullptr)
            error->CrossReference(kFrontEnd, kFrontEnd);
        else
            error->CrossReference(device->GetClassName(), name);
        SetErrorObject(*error);
        return Fail();
    }
}

void Test::RecordCpu() {
    // Read before the affinity is widened: afterwards the system may move the thread, and the
    // number would no longer be the processor the try ended on.
    lastCpu = dvmGetCurrentCPU();
    dbgprintf("current test running on CPU %d\n", lastCpu);
    // A body may pin the thread to one processor; the next try and the host get all back.
    dvmSetTaskAffinity(dvmGetCpuAvailMask());
}

// Runs the body once with parsed parameters, without claim, retries, state changes or result
// document. Exceptions from DoRun go straight to the caller.
bool Test::DirectDoRun(const XmlObject& command) {
    DeclareParameters();
    parameters.Parse(command);
    return DoRun(command);
}

XmlObject Test::CreateEventObject(const std::string& tag) const {
    const std::string deviceName = device != nullptr ? device->GetName() : std::string();
    // A null pointer, unlike an empty name, makes EventObject leave the device attribute out.
    return EventObject(tag, device != nullptr ? &deviceName : nullptr, name, percentComplete,
                       GetStatus(), loop.load(), recordNum.load(), operationCaption);
}

// A test without a device (null name) has no device attribute.
XmlObject Test::EventObject(const std::string& tag, const std::string* deviceName,
                            const std::string& testName, int percent, const std::string& state,
                            int loopNumber, int record, const std::string& operation) {
    XmlObject event;
    event.SetTag(tag);
    if (deviceName != nullptr)
        event.SetAttribute(xmldef::device, *deviceName);
    event.SetAttribute(xmldef::test, testName);
    event.SetAttribute(xmldef::percentComplete, std::to_string(percent));
    event.SetAttribute(xmldef::currentState, state);
    event.SetAttribute(xmldef::loop, std::to_string(loopNumber));
    event.SetAttribute(xmldef::recordNum, std::to_string(record));
    event.SetAttribute(xmldef::OperationCaption, operation);
    return event;
}

void Test::SendProgressEvent() {
    // Without a component there is nobody to notify, so a test can run with its events dropped.
    if (pTestComponent == nullptr)
        return;
    pTestComponent->SendEventNotification(CreateEventObject(xmldef::diagUpdate).GetXmlString());
}

// Step 1 of 3 gives 33, and a total of 0 counts as finished. The wrap starts once current passes
// 42949672: 42949673 times 100 leaves 4. Each call sends an event, so callers in tight loops
// should space them out.
void Test::SetProgress(unsigned int current, unsigned int total) {
    // Unsigned 32-bit on purpose: the product wraps and the quotient truncates.
    percentComplete = total == 0 ? 100 : static_cast<int>((current * 100u) / total);
    SendProgressEvent();
}

void Test::SetOperationCaption(const std::string& text) {
    operationCaption = text;
    SendProgressEvent();
}

XmlObject Test::GetTestResult() {
    XmlObject result = CreateEventObject(xmldef::testResult);
    XmlObject outputElement;
    outputElement.SetTag(xmldef::output);
    // The text is copied before ClearOutput below rewinds the stream for the next writer.
    outputElement.SetContent(output.str());
    result.AddObject(std::move(outputElement));
    ClearOutput();
    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
    // A run without an error leaves an object without this tag, so no error element is added.
    if (errorObject.GetTag() == xmldef::error)
        result.AddObject(errorObject);
    return result;
}

// The state is set first because SetProgress sends an event at once, and that event carries the
// current state.
void Test::Begin() {
    SetStatus(xmldef::running);
    SetProgress(0, 100);
}

std::string Test::Block() {
    SetStatus(xmldef::blocked);
    SetProgress(0, 100);
    ClearOutput();
    return GetTestResult().GetXmlString();
}

std::string Test::Pass() {
    SetStatus(xmldef::passed);
    SetProgress(100, 100);
    return GetTestResult().GetXmlString();
}

// Unlike the other endings it sends no event and leaves the percentage where the run stopped, so
// the result shows how far it came.
std::string Test::Abort() {
    SetStatus(xmldef::canceled);
    return GetTestResult().GetXmlString();
}

std::string Test::Fail() {
    SetStatus(xmldef::failed);
    SetProgress(100, 100);
    // Every failed result explains itself.
    XmlObject result(GetTestResult().GetXmlString());
    // A body that just returns false sets no error object, so a generic one is added here. The
    // result is parsed back from its text to look for an existing error.
    if (result.FindObjects(xmldef::error).empty())
        result.AddObject(XmlObject(VexError("Missing Error Description", "").GetXml()));
    return result.GetXmlString();
}

// Puts the device description in front of the message and the processor behind it, as in "Disk,
// Read failed, Ran on CPU 2". Empty parts are skipped together with their comma. It replaces the
// stored error, so the last call before the result counts.
void Test::SetErrorObject(VexError& error) {
    errorObject = XmlObject(error.GetXml());
    std::string content;
    if (device != nullptr && !device->GetDescription().empty())
        content += device->GetDescription() + ", ";
    if (!errorObject.GetContent().empty())
        content += errorObject.GetContent() + ", ";
    content += Translate("Ran on CPU ") + std::to_string(lastCpu);
    errorObject.SetContent(content);
}

// Handles what is thrown as something other than a VexError. The text names device, test and
// message, as in "Disk, Read Test, bad cast", and the error is cross-referenced to the front end,
// not to the device.
std::string Test::HandleError(std::string message) {
    std::string text;
    if (device != nullptr)
        text += device->GetName() + ", ";
    text += name + ", " + message;
    VexError error("Velmor Diagnostics internal error", text);
    error.CrossReference(kFrontEnd, kFrontEnd);
    SetErrorObject(error);
    return Fail();
}

std::string Test::GetXmlString() const {
    XmlObject element;
    element.SetTag(xmldef::test);
    element.SetAttribute(xmldef::name, name);
    element.SetAttribute(xmldef::caption, caption);
    element.SetAttribute(xmldef::description, description);
    element.SetAttribute(xmldef::interactive, FlagText(interactive));
    element.SetAttribute(xmldef::requiresMedia, FlagText(requiresMedia));
    element.SetAttribute(xmldef::requiresEquipment, FlagText(requiresEquipment));
    element.SetAttribute(xmldef::quick, FlagText(quick));
    element.SetAttribute(xmldef::complete, FlagText(complete));
    element.SetAttribute(xmldef::requiresWindow, FlagText(requiresWindow));
    element.SetAttribute(xmldef::localOnly, FlagText(localOnly));
    element.SetAttribute(xmldef::singleThread, FlagText(singleThread));
    element.SetAttribute(xmldef::destructive, FlagText(destructive));
    element.SetAttribute(xmldef::romTest, FlagText(romTest));
    element.SetAttribute(xmldef::fieldtest, FlagText(fieldtest));
    // This attribute and the next two appear only when they carry something, so a reader must take
    // absence as off, zero or empty.
    if (runMeNow)
        element.SetAttribute(xmldef::runMeNow, "1");
    if (disableUITime > 0)
        element.SetAttribute(xmldef::disableUITime, std::to_string(disableUITime));
    if (!unavailable.empty())
        element.SetAttribute(xmldef::unavailable, unavailable);

    // Retries is not in the parameter list: it is written here and read by Run straight from the
    // command. ROM tests omit it because Run forces their count to 0. The maximum is the constant
    // Run checks against, so the offered and accepted limits stay equal.
    if (!romTest) {
        XmlObject retry;
        retry.SetTag(xmldef::parameter);
        retry.SetAttribute(xmldef::name, xmldef::retries);
        retry.SetAttribute(xmldef::caption, Translate("Retries"));
        retry.SetAttribute(xmldef::description, Translate("Number of retries if test fails"));
        retry.SetAttribute(xmldef::type, xmldef::int_x);
        retry.SetAttribute(xmldef::min, "0");
        retry.SetAttribute(xmldef::max, std::to_string(kMaxRetries));
        retry.SetAttribute(xmldef::defaultValue, "1");
        element.AddObject(std::move(retry));
    }
    // Lists what was last declared; a fresh copy shows no parameters of its own until
    // DeclareParameters has run.
    element.AddObject(parameters.ToXml());
    return element.GetXmlString();
}

// Overwrites every flag in the structure, so a second call switches off those it does not name.
// The destructive, runMeNow and romTest flags are not covered and keep their values.
void Test::SetCatalogFlags(const CatalogFlags& flags) {
    interactive = flags.interactive;
    requiresMedia = flags.requiresMedia;
    requiresEquipment = flags.requiresEquipment;
    requiresWindow = flags.requiresWindow;
    quick = flags.quick;
    complete = flags.complete;
    localOnly = flags.localOnly;
    singleThread = flags.singleThread;
    fieldtest = flags.fieldtest;
}
