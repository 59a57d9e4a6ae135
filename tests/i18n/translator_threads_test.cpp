// Lookups on two threads while a third switches the language: each lookup answers in one of
// the languages, and the switching is clean under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "i18n/mo_file.h"
#include "vex/translate.h"

namespace {

TEST(TranslatorThreads, LookupsWhileTheLanguageSwitches) {
    i18ntest::LocaleDir locale;
    locale.Put("de", "probe", i18ntest::MoFile({{"Yes", "Ja"}, {"No", "Nein"}}));
    locale.Put("nl", "probe", i18ntest::MoFile({{"Yes", "Ja"}, {"No", "Nee"}}));
    TranslatorAddCatalog("probe");
    // Each set holds the source text and all its translations, since a lookup may meet any of the
    // languages in turn.
    const std::set<std::string> yes = {"Yes", "Ja"};
    const std::set<std::string> no = {"No", "Nein", "Nee"};

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    auto translate = [&] {
        while (!done.load()) {
            // The two words are checked separately: a switch can fall between the two lookups, so
            // they need not agree on one language.
            if (yes.count(Translate("Yes")) == 0 || no.count(Translate("No")) == 0)
                ++wrong;
        }
    };
    std::thread first(translate);
    std::thread second(translate);
    // "fr" and the empty name have no catalogue here, so the rounds also pass through states in
    // which the source text is the answer.
    const char* const languages[] = {"de", "nl_NL.UTF-8", "fr", ""};
    for (int round = 0; round < 200; ++round) {
        TranslatorInitialize(languages[round % 4], false);
        // In rounds 0, 50, 100 and 150 the set of catalogues grows as well, under names without a
        // file, so both kinds of change happen during lookups.
        if (round % 50 == 0)
            TranslatorAddCatalog(("extra" + std::to_string(round)).c_str());
    }
    // The threads loop until they see this flag, so it must be set before the joins.
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // With the other threads gone the answer is fixed, and the last language chosen must be the
    // one in force.
    TranslatorInitialize("nl", false);
    EXPECT_EQ(Translate("No"), "Nee");
    TranslatorInitialize("", false);
}

}  // namespace
