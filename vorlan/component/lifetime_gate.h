// LifetimeGate: the exclusion between the calls that use the live component (commands,
// SetCallback, IsInitialized) and Initialize and Uninitialize, which replace it.
//
// Commands share the component; a replacement waits until none is in progress and then has
// it alone. Once a replacement waits, new commands queue behind it, so commands that keep
// overlapping one another cannot put it off for ever. Two kinds of call pass a waiting
// replacement:
// - a call from a thread that is already inside a command: a command sent from inside the
//   callback, on the callback's thread or on a prompt thread the command started (a depth
//   per thread; a plain writer-preferring lock would deadlock them);
// - an Urgent call, which only sets a flag or reads one: a cancel, which is what lets a
//   running test end, and IsInitialized.
// A thread inside a command must not replace the component: it would wait for itself.
#pragma once

#include "vorlan/export.h"

class VORLAN_EXPORT LifetimeGate {
  public:
    enum class Entry {
        Queued,  // waits behind a replacement that waits or runs
        Urgent,  // waits only for a replacement that runs
    };

    // A call's hold on the live component for its length.
    class Command {
      public:
        explicit Command(Entry entry = Entry::Queued);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;
    };

    // A hold that a command takes on its own thread for a thread it starts (a concurrent
    // prompt, which may wait for the operator after its command has answered). It counts as
    // a command in progress from its creation until Release or destruction; the started
    // thread wears it (Wearer) so that commands from the callback on that thread pass too.
    // Made outside any command it holds nothing.
    class Lease {
      public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        void Release();

        class Wearer {
          public:
            explicit Wearer(const Lease& lease);
            ~Wearer();
            Wearer(const Wearer&) = delete;
            Wearer& operator=(const Wearer&) = delete;

          private:
            bool worn;
        };

      private:
        bool held;
    };

    // The component alone, for Initialize or Uninitialize: waits until no command is in
    // progress. Never made on a thread inside a command (InsideCommand()).
    class Replacement {
      public:
        Replacement();
        ~Replacement();
        Replacement(const Replacement&) = delete;
        Replacement& operator=(const Replacement&) = delete;
    };

    // True on a thread inside a command (or wearing a command's lease).
    static bool InsideCommand();
};
