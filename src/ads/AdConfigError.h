#pragma once
// A broken ad configuration file: the message names the file, the entry and the problem
// ("assets/data/adslots.json: adSlots[1].AppID: must be a string"). The program does not start
// with it.

#include <stdexcept>

class AdConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
