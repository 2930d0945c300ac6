#pragma once
// The command codes of the frames a simulated device received, in order: what a program run
// in another process sent, read off the device's own log.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/ptydevice.h"

class FrameCodes {
public:
    // Listens from now on; the device's earlier frames are not counted.
    void listen(chipsim::PtyDevice& device) {
        state_ = std::make_shared<State>();
        device.setLogger([s = state_](const std::string& line) {
            // "frame N: 3A 05 ..."
            const size_t colon = line.find(": ");
            if (line.rfind("frame ", 0) != 0 || colon == std::string::npos || line.size() < colon + 7)
                return;
            std::lock_guard lock(s->m);
            s->codes.push_back(uint8_t(std::stoi(line.substr(colon + 5, 2), nullptr, 16)));
        });
    }
    std::vector<uint8_t> codes() const {
        std::lock_guard lock(state_->m);
        return state_->codes;
    }

private:
    struct State {
        std::mutex m;
        std::vector<uint8_t> codes;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
