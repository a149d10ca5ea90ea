/*
 * Builds the one-line command texts for the host and hands them over through the host bridge. The
 * builders only return strings; a command goes out when it is passed to Faspay, as
 * CallCustomerService does with the text of CallPhoneCommand. The customer-service number is
 * worked out afresh for each request: the process-wide override comes first, the environment
 * second, and the result must pass IsValidPhone before it enters a command.
 */
#include "game/app/pay_service.h"

#include <cstdlib>

#include "engine/host/host_bridge.h"
#include "engine/platform/log.h"

namespace {
std::optional<std::string>& PhoneOverride() {
    static std::optional<std::string> number;
    return number;
}
}  // namespace

PayService* PayService::getInstance() {
    // Never released: the host may send commands until the process ends.
    static PayService* instance = [] {
        auto* service = new PayService();
        service->retain();
        return service;
    }();
    return instance;
}

void PayService::Faspay(const std::string& command, bool send) {
    if (!send) return;
    engine::HostBridge& host = engine::hostBridge();
    // A missing method and a call that reports failure both fall through to the log line at the
    // end; nothing is queued or sent again.
    if (host.hasStaticMethod(kCommandClass, kCommandMethod, kCommandSignature)) {
        engine::log("Find CommandBusinessFromCocos function!");
        if (host.callStaticVoid(kCommandClass, kCommandMethod, kCommandSignature, &command)) return;
    }
    engine::log("id ===================== %s,购买失败", command.c_str());
}

void PayService::ShakeMobile() {
    engine::HostBridge& host = engine::hostBridge();
    if (host.hasStaticMethod(kShakeClass, kShakeMethod, "()V") &&
        host.callStaticVoid(kShakeClass, kShakeMethod, "()V", nullptr)) {
        engine::log("ShakeMobile has found!");
        return;
    }
    engine::log("ShakeMobile not found!");
}

std::string PayService::QuitCommand() {
    return "CommandID=99;";
}

std::string PayService::StartUpCommand() {
    return "CommandID=101;";
}

std::string PayService::ComicCommand() {
    return "CommandID=102;";
}

std::string PayService::PurchaseCommand(int itemCode, int count, int price) {
    return "CommandID=250;Helmet=" + std::to_string(itemCode) + "," + std::to_string(count) + "," +
           std::to_string(price);
}

int PayService::LevelNumber(int levelIndex, bool hellMode) {
    // Index 0 gives 1 in normal mode and 51 in hell mode, index 4 gives 5 and 55. A negative index
    // gives 31 in both modes, so normal indices must stay below 30 to keep the numbers apart.
    if (levelIndex < 0) return 31;
    return hellMode ? levelIndex + 51 : levelIndex + 1;
}

std::string PayService::LevelCommand(int levelNumber, int phase) {
    return "CommandID=300;Level=" + std::to_string(levelNumber) + "," + std::to_string(phase);
}

std::optional<std::string> PayService::CallPhoneCommand() {
    std::string number = ServicePhone();
    if (number.empty()) return std::nullopt;
    return "CommandID=400;CallPhnoe=" + number;
}

std::string PayService::MoreGamesCommand() {
    return "CommandID=500;";
}

void PayService::CallCustomerService() {
    std::optional<std::string> command = CallPhoneCommand();
    if (!command) {
        engine::log("customer service: no valid phone number is set (%s), command 400 not sent",
                    kServicePhoneVariable);
        return;
    }
    Faspay(*command, true);
}

std::string PayService::ServicePhone() {
    std::string number;
    // An override that is set but empty still wins over the environment, so it switches the number
    // off; nullopt lets the environment back in.
    if (PhoneOverride()) {
        number = *PhoneOverride();
    } else if (const char* env = std::getenv(kServicePhoneVariable)) {
        number = env;
    }
    return IsValidPhone(number) ? number : std::string();
}

void PayService::SetServicePhone(std::optional<std::string> number) {
    PhoneOverride() = std::move(number);
}

bool PayService::IsValidPhone(const std::string& number) {
    if (number.empty() || number.size() > 20) return false;
    for (char c : number)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return false;
    return true;
}
