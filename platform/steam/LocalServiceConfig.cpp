#include "platform/steam/LocalServiceConfig.h"

#include "platform/shell/Shell.h"

#include <charconv>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int kMaxLatency = 1000000;

std::unique_ptr<TLocalServiceConfig> gpSetConfig;

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool ParseState(const std::string& text, EOnlineState& out)
{
    if (text == "online")
        out = EOnlineState::Online;
    else if (text == "offline")
        out = EOnlineState::Offline;
    else if (text == "loggedoff")
        out = EOnlineState::LoggedOff;
    else
        return false;
    return true;
}

bool ParseFailure(const std::string& text, EOnlineFailure& out)
{
    if (text == "io")
        out = EOnlineFailure::IOFailure;
    else if (text == "result")
        out = EOnlineFailure::BadResult;
    else if (text == "nocall")
        out = EOnlineFailure::NoCall;
    else if (text == "never")
        out = EOnlineFailure::NeverDelivered;
    else
        return false;
    return true;
}

bool ParseFailures(const std::string& text, std::map<std::string, EOnlineFailure>& out, std::string& error)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        const std::size_t equals = item.find('=');
        EOnlineFailure failure = EOnlineFailure::None;
        if (equals == std::string::npos || equals == 0 || !ParseFailure(item.substr(equals + 1), failure))
        {
            error = "RE_ONLINE_FAIL: \"" + item + "\" is not kind=io|result|nocall|never";
            return false;
        }
        out[item.substr(0, equals)] = failure;
        start = end + 1;
    }
    return true;
}

std::string DefaultRoot()
{
    char folder[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return std::string();
    return std::string(folder) + "/RozarEzadeviz/online";
}

} // namespace

bool ReadLocalServiceConfig(TLocalServiceConfig& out, std::string& error)
{
    TLocalServiceConfig config;
    const char* root = Variable("RE_ONLINE_ROOT");
    config.root = root ? root : DefaultRoot();
    if (config.root.empty())
    {
        error = "no folder for the online service (RE_ONLINE_ROOT, XDG_DATA_HOME and HOME are unset)";
        return false;
    }
    if (const char* user = Variable("RE_ONLINE_USER"))
        config.user = user;
    if (const char* state = Variable("RE_ONLINE_STATE"); state && !ParseState(state, config.state))
    {
        error = std::string("RE_ONLINE_STATE: \"") + state + "\" is not online, offline or loggedoff";
        return false;
    }
    if (const char* latency = Variable("RE_ONLINE_LATENCY"))
    {
        const char* end = latency + std::char_traits<char>::length(latency);
        const auto [last, failure] = std::from_chars(latency, end, config.nLatency);
        if (failure != std::errc() || last != end || config.nLatency < 1 || config.nLatency > kMaxLatency)
        {
            error = std::string("RE_ONLINE_LATENCY: \"") + latency + "\" is not a count of pumps from 1";
            return false;
        }
    }
    if (const char* failures = Variable("RE_ONLINE_FAIL");
        failures && !ParseFailures(failures, config.failures, error))
        return false;
    out = config;
    return true;
}

void SetLocalServiceConfig(const TLocalServiceConfig* pConfig)
{
    gpSetConfig = pConfig ? std::make_unique<TLocalServiceConfig>(*pConfig) : nullptr;
}

bool GetLocalServiceConfig(TLocalServiceConfig& out, std::string& error)
{
    if (gpSetConfig)
    {
        out = *gpSetConfig;
        return true;
    }
    return ReadLocalServiceConfig(out, error);
}
