// One BMC over RMCP+: its OpenIPMI connection, opened and used on the event thread,
// offered to any thread as synchronous requests. A session the BMC dropped is opened
// again once before a request gives up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "event_loop.h"

struct ipmi_con_s;
struct ipmi_msg_item_s;

namespace xrbipmb {
namespace ipmi {

// The BMC's own IPMB address: a request to it is not bridged.
constexpr uint8_t kBmcAddress = 0x20;

struct BmcSettings {
    std::string name;  // how messages name the BMC: "chassis 0x0010 (host:port)"
    std::string host;
    std::string port = "623";
    std::string user;
    std::string password;  // never written anywhere
    int authType = 6;      // IPMI_AUTHTYPE_RMCP_PLUS unless the rack file says otherwise
    int privilege = 4;     // admin
    int cipherSuite = 3;
    unsigned hacks = 0;    // OpenIPMI connection quirk flags
    int timeoutMs = 1000;  // per try; OpenIPMI tries a request several times
};

// A response: completion code first, then the data.
using Response = std::vector<uint8_t>;

class BmcLink {
  public:
    BmcLink(EventLoop* loop, BmcSettings settings);
    ~BmcLink();  // closes on the event thread, waiting for it
    BmcLink(const BmcLink&) = delete;
    BmcLink& operator=(const BmcLink&) = delete;

    const BmcSettings& settings() const { return settings_; }

    // Starts opening the session (any thread but the event thread); WaitOpen waits until
    // it is up or failed or the deadline passed. Starting many, then waiting on each,
    // opens them in parallel.
    void BeginOpen();
    bool WaitOpen(std::string* cause);
    // How long an open may take before the library gives up on the BMC.
    int OpenTimeoutMs() const;

    // One request to the BMC (target 0x20) or, bridged over IPMB, to a satellite
    // controller. True with the response (any completion code); false with the cause
    // when nothing came back.
    bool Request(uint8_t target, uint8_t netFn, uint8_t command, const std::vector<uint8_t>& data,
                 Response* response, std::string* cause);

    // Event thread only: closes the connection (teardown).
    void CloseNow();

  private:
    struct Pending;
    enum class State { Idle, Opening, Up, Lost, Failed };

    void OpenOnEventThread();
    void SendOnEventThread(const std::shared_ptr<Pending>& pending);
    void Changed(int error);
    bool RequestOnce(uint8_t target, uint8_t netFn, uint8_t command,
                     const std::vector<uint8_t>& data, Response* response, std::string* cause,
                     bool* sessionGone);
    bool Reopen(std::string* cause);
    static void ConChanged(ipmi_con_s* con, int error, unsigned port, int anyUp, void* data);
    static int ResponseArrived(ipmi_con_s* con, ipmi_msg_item_s* item);
    static void CloseDone(ipmi_con_s* con, void* data);

    EventLoop* loop_;
    BmcSettings settings_;
    ipmi_con_s* con_ = nullptr;  // event thread only

    mutable std::mutex mutex_;  // guards the fields below
    std::condition_variable changed_;
    State state_ = State::Idle;
    std::string failure_;
    std::chrono::steady_clock::time_point opening_;
    std::mutex reopen_;  // one reopen at a time
};

}  // namespace ipmi
}  // namespace xrbipmb
