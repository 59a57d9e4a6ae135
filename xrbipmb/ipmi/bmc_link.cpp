#include "bmc_link.h"

#include <OpenIPMI/ipmi_addr.h>
#include <OpenIPMI/ipmi_auth.h>
#include <OpenIPMI/ipmi_conn.h>
#include <OpenIPMI/ipmi_err.h>
#include <OpenIPMI/ipmi_lan.h>

#include <chrono>
#include <cstring>

#include "ipmi_errors.h"
#include "stats.h"
#include "trace.h"

namespace xrbipmb {
namespace ipmi {

namespace {

// OpenIPMI sends a request up to 7 times before answering 0xC3 itself; the caller's own
// deadline lies beyond that.
constexpr int kTriesPerRequest = 7;
constexpr int kDeadlineMarginMs = 2000;

struct CipherAlgorithms {
    int authentication, integrity, confidentiality;
};

// The standard cipher suites 0 to 14 (SHA-256 suites need what OpenIPMI 2.0.33 lacks).
bool AlgorithmsOf(int suite, CipherAlgorithms* out) {
    static const CipherAlgorithms kSuites[] = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {2, 0, 0}, {2, 2, 0},
        {2, 2, 1}, {2, 2, 2}, {2, 2, 3}, {2, 3, 0}, {2, 3, 1}, {2, 3, 2}, {2, 3, 3}};
    if (suite < 0 || suite >= static_cast<int>(sizeof(kSuites) / sizeof(kSuites[0])))
        return false;
    *out = kSuites[suite];
    return true;
}

}  // namespace

struct BmcLink::Pending {
    uint8_t target = 0, netFn = 0, command = 0;
    std::vector<uint8_t> data;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool answered = false;
    Response response;
    std::string cause;

    void Finish(bool ok, Response r, std::string why) {
        std::lock_guard<std::mutex> lock(mutex);
        answered = ok;
        response = std::move(r);
        cause = std::move(why);
        finished = true;
        done.notify_all();
    }
};

BmcLink::BmcLink(EventLoop* loop, BmcSettings settings)
    : loop_(loop), settings_(std::move(settings)) {}

BmcLink::~BmcLink() {
    if (loop_->OnEventThread()) {
        CloseNow();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    const bool posted = loop_->Post([&] {
        CloseNow();
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    if (posted)
        cv.wait(lock, [&] { return done; });
}

int BmcLink::OpenTimeoutMs() const {
    return settings_.timeoutMs * kTriesPerRequest + kDeadlineMarginMs;
}

void BmcLink::BeginOpen() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Opening;
        failure_.clear();
        opening_ = std::chrono::steady_clock::now();
    }
    if (!loop_->Post([this] { OpenOnEventThread(); })) {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Failed;
        failure_ = "the library is stopping";
    }
}

bool BmcLink::WaitOpen(std::string* cause) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool settled = changed_.wait_for(lock, std::chrono::milliseconds(OpenTimeoutMs()),
                                           [&] { return state_ != State::Opening; });
    if (!settled) {
        state_ = State::Failed;
        failure_ = "no answer from the BMC within " + std::to_string(OpenTimeoutMs()) + " ms";
    }
    if (state_ == State::Up)
        return true;
    *cause = failure_;
    lock.unlock();
    loop_->Post([this] { CloseNow(); });
    return false;
}

void BmcLink::OpenOnEventThread() {
    CloseNow();
    CipherAlgorithms algorithms;
    if (!AlgorithmsOf(settings_.cipherSuite, &algorithms)) {
        Changed(EINVAL);
        return;
    }
    char* host = const_cast<char*>(settings_.host.c_str());
    char* port = const_cast<char*>(settings_.port.c_str());
    std::vector<ipmi_lanp_parm_t> parms;
    auto add = [&](int id, int value, void* data, unsigned length) {
        ipmi_lanp_parm_t p;
        p.parm_id = id;
        p.parm_val = value;
        p.parm_data = data;
        p.parm_data_len = length;
        parms.push_back(p);
    };
    add(IPMI_LANP_PARMID_ADDRS, 0, &host, 1);
    add(IPMI_LANP_PARMID_PORTS, 0, &port, 1);
    add(IPMI_LANP_PARMID_AUTHTYPE, settings_.authType, nullptr, 0);
    // Asked for explicitly: a BMC answers a requested maximum of 0 with 0.
    add(IPMI_LANP_PARMID_PRIVILEGE, settings_.privilege, nullptr, 0);
    add(IPMI_LANP_PARMID_USERNAME, 0, const_cast<char*>(settings_.user.data()),
        static_cast<unsigned>(settings_.user.size()));
    add(IPMI_LANP_PARMID_PASSWORD, 0, const_cast<char*>(settings_.password.data()),
        static_cast<unsigned>(settings_.password.size()));
    add(IPMI_LANP_AUTHENTICATION_ALGORITHM, algorithms.authentication, nullptr, 0);
    add(IPMI_LANP_INTEGRITY_ALGORITHM, algorithms.integrity, nullptr, 0);
    add(IPMI_LANP_CONFIDENTIALITY_ALGORITHM, algorithms.confidentiality, nullptr, 0);
    add(IPMI_LANP_DEFAULT_TIMEOUT, settings_.timeoutMs * 1000, nullptr, 0);

    const std::vector<int> before = EventLoop::OpenDescriptors();
    ipmi_con_t* con = nullptr;
    int rv = ipmi_lanp_setup_con(parms.data(), static_cast<unsigned>(parms.size()), loop_->os(),
                                 nullptr, &con);
    if (rv == 0) {
        con->hacks |= settings_.hacks;
        rv = con->add_con_change_handler(con, &BmcLink::ConChanged, this);
        if (rv == 0)
            rv = con->start_con(con);
        if (rv != 0)
            con->close_connection(con);
        else
            con_ = con;
    }
    EventLoop::MarkNewDescriptorsCloseOnExec(before);
    if (rv != 0)
        Changed(rv);
}

void BmcLink::ConChanged(ipmi_con_s* con, int error, unsigned, int anyUp, void* data) {
    BmcLink* self = static_cast<BmcLink*>(data);
    if (con != self->con_)
        return;  // a connection this link already let go
    self->Changed(error != 0 && !anyUp ? error : 0);
}

void BmcLink::Changed(int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error == 0) {
        // OpenIPMI reports a successful open twice; the second changes nothing.
        if (state_ == State::Opening || state_ == State::Lost) {
            if (state_ == State::Opening) {
                TheStats().sessions += 1;
                TheStats().sessionMicros +=
                    static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - opening_)
                                              .count());
            }
            state_ = State::Up;
            Trace("%s: session open", settings_.name.c_str());
        }
    } else if (state_ == State::Opening) {
        state_ = State::Failed;
        failure_ = DescribeOpenFailure(error);
    } else if (state_ == State::Up) {
        state_ = State::Lost;
        failure_ = "the session was lost: " + DescribeSendFailure(error);
        Trace("%s: %s", settings_.name.c_str(), failure_.c_str());
    }
    changed_.notify_all();
}

void BmcLink::CloseNow() {
    if (con_ == nullptr)
        return;
    ipmi_con_t* con = con_;
    con_ = nullptr;
    con->remove_con_change_handler(con, &BmcLink::ConChanged, this);
    // The callback names the loop, not this link, which may be gone when it comes.
    if (con->close_connection_done != nullptr) {
        loop_->CloseStarted();
        if (con->close_connection_done(con, &BmcLink::CloseDone, loop_) != 0)
            loop_->CloseFinished();
    } else {
        con->close_connection(con);
    }
}

void BmcLink::CloseDone(ipmi_con_s*, void* data) {
    static_cast<EventLoop*>(data)->CloseFinished();
}

bool BmcLink::Request(uint8_t target, uint8_t netFn, uint8_t command,
                      const std::vector<uint8_t>& data, Response* response, std::string* cause) {
    bool sessionGone = false;
    if (RequestOnce(target, netFn, command, data, response, cause, &sessionGone))
        return true;
    if (!sessionGone)
        return false;
    std::string why;
    if (!Reopen(&why)) {
        *cause += "; opening the session again failed: " + why;
        return false;
    }
    return RequestOnce(target, netFn, command, data, response, cause, &sessionGone);
}

bool BmcLink::RequestOnce(uint8_t target, uint8_t netFn, uint8_t command,
                          const std::vector<uint8_t>& data, Response* response, std::string* cause,
                          bool* sessionGone) {
    *sessionGone = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::Up) {
            *sessionGone = state_ == State::Lost;
            *cause = failure_.empty() ? "no session" : failure_;
            return false;
        }
    }
    auto pending = std::make_shared<Pending>();
    pending->target = target;
    pending->netFn = netFn;
    pending->command = command;
    pending->data = data;
    if (!loop_->Post([this, pending] { SendOnEventThread(pending); })) {
        *cause = "the library is stopping";
        return false;
    }
    const auto sent = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(pending->mutex);
    const auto deadline =
        std::chrono::milliseconds(settings_.timeoutMs * (kTriesPerRequest + 1) + kDeadlineMarginMs);
    const bool finished = pending->done.wait_for(lock, deadline, [&] { return pending->finished; });
    TheStats().requests += 1;
    TheStats().requestMicros +=
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - sent)
                                  .count());
    if (!finished) {
        *cause = "no answer from the BMC";
        *sessionGone = true;
        return false;
    }
    if (!pending->answered) {
        *cause = pending->cause;
        return false;
    }
    const bool bridged = target != kBmcAddress;
    // A timeout on a direct request means the BMC itself went silent (restarted, say):
    // its session is gone.
    if (!pending->response.empty() && pending->response[0] == kCompletionTimeout && !bridged) {
        *cause = DescribeCompletion(kCompletionTimeout, false);
        *sessionGone = true;
        std::lock_guard<std::mutex> state(mutex_);
        if (state_ == State::Up) {
            state_ = State::Lost;
            failure_ = "the session was lost: " + *cause;
        }
        return false;
    }
    *response = std::move(pending->response);
    return true;
}

void BmcLink::SendOnEventThread(const std::shared_ptr<Pending>& pending) {
    if (con_ == nullptr) {
        pending->Finish(false, {}, "no session");
        return;
    }
    ipmi_addr_t address;
    std::memset(&address, 0, sizeof(address));
    unsigned length;
    if (pending->target == kBmcAddress) {
        auto* si = reinterpret_cast<ipmi_system_interface_addr_t*>(&address);
        si->addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
        si->channel = IPMI_BMC_CHANNEL;
        si->lun = 0;
        length = sizeof(*si);
    } else {
        auto* ipmb = reinterpret_cast<ipmi_ipmb_addr_t*>(&address);
        ipmb->addr_type = IPMI_IPMB_ADDR_TYPE;
        ipmb->channel = 0;
        ipmb->slave_addr = pending->target;
        ipmb->lun = 0;
        length = sizeof(*ipmb);
    }
    ipmi_msg_t message;
    message.netfn = pending->netFn;
    message.cmd = pending->command;
    message.data_len = static_cast<unsigned short>(pending->data.size());
    message.data = pending->data.empty() ? nullptr : pending->data.data();
    ipmi_msgi_t* item = ipmi_alloc_msg_item();
    if (item == nullptr) {
        pending->Finish(false, {}, "out of memory");
        return;
    }
    item->data1 = new std::shared_ptr<Pending>(pending);
    const int rv =
        con_->send_command(con_, &address, length, &message, &BmcLink::ResponseArrived, item);
    if (rv != 0) {
        delete static_cast<std::shared_ptr<Pending>*>(item->data1);
        ipmi_free_msg_item(item);
        pending->Finish(false, {}, DescribeSendFailure(rv));
    }
}

int BmcLink::ResponseArrived(ipmi_con_s*, ipmi_msg_item_s* item) {
    std::unique_ptr<std::shared_ptr<Pending>> holder(
        static_cast<std::shared_ptr<Pending>*>(item->data1));
    const ipmi_msg_t& msg = item->msg;
    Response response;
    if (msg.data != nullptr && msg.data_len > 0)
        response.assign(msg.data, msg.data + msg.data_len);
    if (response.empty())
        (*holder)->Finish(false, {}, "an empty response");
    else
        (*holder)->Finish(true, std::move(response), "");
    return IPMI_MSG_ITEM_NOT_USED;
}

bool BmcLink::Reopen(std::string* cause) {
    std::lock_guard<std::mutex> one(reopen_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::Up)
            return true;  // another thread opened it meanwhile
    }
    Trace("%s: opening the session again", settings_.name.c_str());
    BeginOpen();
    return WaitOpen(cause);
}

}  // namespace ipmi
}  // namespace xrbipmb
