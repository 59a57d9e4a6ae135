// HandedResults: answers kept per receiving thread on a stack of the host's interface.
#include "component/handed_results.h"

#include "vex/strings.h"

void HandedResults::MatchOwnersToStack() {
    if (owners.size() != stack.size())
        owners.assign(stack.size(), std::thread::id());
}

char* HandedResults::Keep(const std::string& text) {
    char* copy = stringdup(text);
    std::lock_guard<std::mutex> lock(mutex);
    MatchOwnersToStack();
    stack.push(copy);
    owners.push_back(std::this_thread::get_id());
    return copy;
}

void HandedResults::FreeNewest() {
    char* freed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stack.empty())
            return;
        MatchOwnersToStack();
        size_t index = owners.size() - 1;
        const std::thread::id self = std::this_thread::get_id();
        for (size_t i = owners.size(); i-- > 0;) {
            if (owners[i] == self) {
                index = i;
                break;
            }
        }
        // The stack's own interface reaches only its top: lift the newer answers off, take
        // this one, put them back in their order.
        std::vector<char*> newer;
        while (stack.size() > index + 1) {
            newer.push_back(stack.top());
            stack.pop();
        }
        freed = stack.top();
        stack.pop();
        for (auto it = newer.rbegin(); it != newer.rend(); ++it)
            stack.push(*it);
        owners.erase(owners.begin() + static_cast<std::ptrdiff_t>(index));
    }
    delete[] freed;
}
