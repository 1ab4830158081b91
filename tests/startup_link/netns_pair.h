// Two network namespaces of the test's own, joined by a veth pair: "pc" (10.9.0.1/24, default route
// on the pair) and "far" (10.9.0.2/24 and any extra addresses). Nothing leaves them.
#pragma once

#include <functional>
#include <string>

namespace netns_test {

constexpr const char* kPcAddress = "10.9.0.1";
constexpr unsigned kPcAddressValue = 0x0A090001;

class NetnsPair {
  public:
    NetnsPair();
    ~NetnsPair();
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    // False (and a reason) when the pair is not up.
    bool Ok() const { return m_ok; }
    // True when this machine does not let the test make namespaces at all: the only reason to skip.
    bool Refused() const { return m_refused; }
    const std::string& Why() const { return m_why; }

    // "ip -n <ns> ..." inside one of the two; true when it succeeded.
    bool Ip(bool pc, const std::string& args);
    // Output of "ip -n <ns> ...".
    std::string IpOutput(bool pc, const std::string& args);
    // Runs `fn` on a thread of its own that has entered the namespace; waits for it.
    void RunIn(bool pc, const std::function<void()>& fn);
    // A thread in the namespace, running until joined.
    std::function<void()> StartIn(bool pc, std::function<void()> fn);
    const std::string& Name(bool pc) const { return pc ? m_pc : m_far; }

  private:
    std::string m_pc, m_far;
    bool m_ok = false;
    bool m_refused = false;
    std::string m_why;
};

} // namespace netns_test
