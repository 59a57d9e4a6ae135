/*
 * Plans which device tests run on which chassis, then runs the planned ones and stores their
 * answers. PlanTests settles each outcome beforehand from the test's rule, its prompting and the
 * state of the chassis; RunPlannedTests goes by the outcome field alone, so it must be given a
 * finished plan. It changes records in place and adds none. The reasons both of them give go
 * through SetReason, which fills the English and the translated text together.
 */
#include "report/report_tests.h"

#include <cstdlib>

#include "session/session.h"
#include "shell/exit_status.h"
#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"
#include "view/result_view.h"

namespace {

// kAnyChassis is also the default for tests without a rule. kNever and kSiteValue select an
// outcome, not chassis, so Applies lets every chassis through for them.
enum class Scope { kAnyChassis, kBladeEnclosures, kPowerSupplyEnclosures, kNever, kSiteValue };

struct Rule {
    const char* test;
    Scope scope;
    // PlanTests reads this only for kNever and kSiteValue; the rules that merely narrow the
    // chassis leave it empty.
    const char* reason;
};

// Tests that differ from the plain rule (a test with a chassis number runs on every chassis).
const Rule kRules[] = {
    {"VerifyUpdateFruTest", Scope::kNever,
     N_("can write FRU data into the rack; the report never runs it")},
    {"chassisPowerZoneTest", Scope::kSiteValue,
     N_("the expected power zone is the site's; run it with chassisPowerZone=ZONE")},
    {"NoFaultsFoundTest", Scope::kPowerSupplyEnclosures, ""},
    {"serialNumberFormatTest", Scope::kBladeEnclosures, ""},
};

const Rule* RuleOf(const std::string& test) {
    for (const Rule& rule : kRules)
        if (test == rule.test)
            return &rule;
    return nullptr;
}

// The two enclosure scopes also require a reported chassis, so an unreported one gets no record
// there. Under kAnyChassis it passes, and PlanTests lists it as not run.
bool Applies(Scope scope, const IdentifiedChassis& chassis) {
    switch (scope) {
        case Scope::kBladeEnclosures:
            return chassis.reported && chassis.Kind() == "bladeEnclosure";
        case Scope::kPowerSupplyEnclosures:
            return chassis.reported && chassis.Kind() == "powerSupplyEnclosure";
        default:
            return true;
    }
}

// The chassis number parameter of the test, or null.
const XmlObject* ChassisParameter(const XmlObject& test) {
    for (const XmlObject* parameter : test.FindObjects(xmldef::parameter))
        if (parameter->GetAttributeValue(xmldef::name, "") == "chassisNo")
            return parameter;
    return nullptr;
}

// The reason is a format with one %s or none, said in English for the JSON and in the chosen
// language for the page.
void SetReason(TestRecord& record, const char* reason, const std::string& argument = "") {
    // The argument is passed even when the format has no %s, since printf formatting ignores
    // surplus arguments.
    record.reason = strprintf(reason, argument.c_str());
    record.shownReason = strprintf(Tr(reason).c_str(), argument.c_str());
}

// A chassis of -1 marks a test that takes no chassis number. The result stays empty until
// RunPlannedTests fills it.
TestRecord Record(const std::string& test, int chassis, TestOutcome outcome, const char* reason,
                  const std::string& argument = "") {
    TestRecord record;
    record.test = test;
    record.chassis = chassis;
    record.outcome = outcome;
    SetReason(record, reason, argument);
    return record;
}

}  // namespace

std::vector<TestRecord> PlanTests(const XmlObject& device, const IdentifiedRack& rack,
                                  bool hasAnswers) {
    std::vector<TestRecord> plan;
    for (const XmlObject* test : device.FindObjects(xmldef::test)) {
        const std::string name = test->GetAttributeValue(xmldef::name, "");
        const Rule* rule = RuleOf(name);
        const Scope scope = rule ? rule->scope : Scope::kAnyChassis;
        const bool prompts = test->GetAttributeValue(xmldef::interactive, "") == "1";
        TestOutcome outcome = TestOutcome::kRan;
        const char* reason = "";
        // The rule's scope is tested before prompting, so a test with kNever or kSiteValue keeps
        // its rule's reason even when it also asks the operator.
        if (scope == Scope::kNever) {
            outcome = TestOutcome::kNotRun;
            reason = rule->reason;
        } else if (scope == Scope::kSiteValue) {
            outcome = TestOutcome::kNotChecked;
            reason = rule->reason;
        } else if (prompts && !hasAnswers) {
            outcome = TestOutcome::kNotRun;
            reason = N_("asks the operator; give --answers to run it");
        }
        const XmlObject* chassisParameter = ChassisParameter(*test);
        // A test that never runs gets a single record, even if it has a chassis parameter, because
        // its reason is the same for every chassis.
        if (chassisParameter == nullptr || scope == Scope::kNever) {
            plan.push_back(Record(name, -1, outcome, reason));
            continue;
        }
        // An empty maximum means no upper limit. With max "5", chassis 6 is recorded as not run
        // with "the test takes chassis numbers up to 5", while chassis 5 goes on to the next
        // checks.
        const std::string max = chassisParameter->GetAttributeValue(xmldef::max, "");
        for (const IdentifiedChassis& chassis : rack.chassis) {
            if (!Applies(scope, chassis))
                continue;
            // A chassis the test does not take cannot be run at all, so no other reason (the
            // operator's answers, a site value to give) is shown for it.
            if (!max.empty() && chassis.index > std::atoi(max.c_str()))
                plan.push_back(Record(name, chassis.index, TestOutcome::kNotRun,
                                      N_("the test takes chassis numbers up to %s"), max));
            else if (outcome == TestOutcome::kRan && !chassis.reported)
                plan.push_back(Record(name, chassis.index, TestOutcome::kNotRun,
                                      N_("the chassis was not reported")));
            else
                plan.push_back(Record(name, chassis.index, outcome, reason));
        }
    }
    return plan;
}

// The outcome stays kRan whatever the test found; the finding is in the result. After an early
// return the later records are still kRan with empty results, so the status must be checked first.
int RunPlannedTests(Session& session, const std::string& device, std::vector<TestRecord>& tests) {
    bool canceled = false;
    for (TestRecord& record : tests) {
        if (record.outcome != TestOutcome::kRan)
            continue;
        // Tested after the outcome, so records that were already left out keep their own reason.
        if (canceled) {
            record.outcome = TestOutcome::kNotRun;
            SetReason(record, N_("an earlier test was canceled"));
            continue;
        }
        XmlObject command = session.NewCommand(xmldef::runTest);
        command.SetAttribute(xmldef::device, device);
        command.SetAttribute(xmldef::test, record.test);
        if (record.chassis >= 0)
            command.SetAttribute("chassisNo", std::to_string(record.chassis));
        XmlObject cancel = session.NewCommand(xmldef::cancelTest);
        cancel.SetAttribute(xmldef::device, device);
        cancel.SetAttribute(xmldef::test, record.test);
        int status = kGoOn;
        const std::string answer =
            session.ExecuteOnDevice(command.GetXmlString(), cancel.GetXmlString(), status);
        if (status != kGoOn)
            return status;
        XmlObject result;
        if (!ParseAnswer(answer, result) || IsErrorDocument(result)) {
            // Kept as a result without a state, with the error document (if any) inside.
            XmlObject wrapped;
            // The wrapper's state "error" differs from canceled, so a failed answer does not stop
            // the tests after it.
            wrapped.SetTag(xmldef::testResult);
            wrapped.SetAttribute(xmldef::currentState, "error");
            if (!result.GetTag().empty())
                wrapped.AddObject(result);
            result = wrapped;
        }
        // Plain assignment cannot lose an earlier cancel, because this line is reached only while
        // canceled is false.
        canceled = result.GetAttributeValue(xmldef::currentState, "") == xmldef::canceled;
        record.result = result;
    }
    return kGoOn;
}
