#pragma once
// The host command channel, outgoing side: one-line text commands beginning "CommandID=" handed to
// the host's static method, and the vibration request. The incoming side is GameApp::GetPayContent.

#include <optional>
#include <string>

#include "engine/core/ref.h"

/// Sends commands to the host application through engine::hostBridge(). One instance per process,
/// created on the first getInstance() and never released.
class PayService : public engine::Ref {
  public:
    /// The host class and method that receive every command.
    static constexpr const char* kCommandClass = "com/zr/vemlo/BusinessOperation";
    static constexpr const char* kCommandMethod = "CommandBusinessFromCocos";
    static constexpr const char* kCommandSignature = "(Ljava/lang/String;)V";
    /// The host class and method that vibrate the phone.
    static constexpr const char* kShakeClass = "com/zr/vemlo/ruvo";
    static constexpr const char* kShakeMethod = "ShakeMobile";

    /// The instance (created on the first call).
    static PayService* getInstance();

    /// Hands `command` to the host when `send` is true (looked up again on every call); a host
    /// without the method gets a "not delivered" log line. With `send` false nothing happens.
    void Faspay(const std::string& command, bool send);
    /// Asks the host to vibrate the phone; logged either way.
    void ShakeMobile();

    // --- command texts ---------------------------------------------------------------------------
    /// "CommandID=99;": the player leaves the game (the host closes the application).
    static std::string QuitCommand();
    /// "CommandID=101;": start-up, before the first scene runs.
    static std::string StartUpCommand();
    /// "CommandID=102;": the intro comic scene is built.
    static std::string ComicCommand();
    /// "CommandID=250;Helmet=<item>,<count>,<price>": a purchase paid with gold or medals.
    static std::string PurchaseCommand(int itemCode, int count, int price);
    /// The level number the host knows a battle by: 31 for the tutorial (a negative level index),
    /// level index + 1 in normal mode, level index + 51 in hell mode.
    static int LevelNumber(int levelIndex, bool hellMode);
    /// "CommandID=300;Level=<number>,<phase>": phase 0 start, 1 lost, 2 won.
    static std::string LevelCommand(int levelNumber, int phase);
    /// "CommandID=400;CallPhnoe=<number>", or nothing when no valid customer-service number is set.
    static std::optional<std::string> CallPhoneCommand();
    /// "CommandID=500;": the main menu's more-games button.
    static std::string MoreGamesCommand();

    /// Sends the customer-service command; with no number set it sends nothing and logs that.
    void CallCustomerService();

    // --- settings --------------------------------------------------------------------------------
    /// Environment variable holding the customer-service phone number (default: none).
    static constexpr const char* kServicePhoneVariable = "OUTBREAK_SERVICE_PHONE";
    /// The customer-service number: the override if one is set, else the environment variable;
    /// "" when unset or not 1..20 characters of digits, "+" and "-".
    static std::string ServicePhone();
    /// Overrides the number for this process (tests, hosts with their own settings); nullopt goes
    /// back to the environment variable.
    static void SetServicePhone(std::optional<std::string> number);
    /// True for 1..20 characters, each a digit, "+" or "-" (so no ";" field can be smuggled in).
    static bool IsValidPhone(const std::string& number);

  private:
    PayService() = default;
};
