// The rows of the IR-code database that the Pronto output writes: the
// devices, their types and manufacturers, and the codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvale {

class Database;
class Host;
struct IRCodeRecord;

// One unit of work, committed at its end and undone if it fails on the way.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

// The DeviceID of the first device of that model, if there is one.
std::optional<int32_t> FindDevice(Database& db, const std::string& model);

// Stores `record` for the device `model`: over the first row of the same
// label and codes, else as a new row, the device (with its type and
// manufacturer) made when there is none. The row's FunctionID is the next
// value of `counter`.
void SaveIRCode(Database& db, Host& host, const IRCodeRecord& record, int16_t& counter, const std::string& model,
                const std::string& deviceType, const std::string& manufacturer);
int32_t GetDeviceID(Database& db, Host& host, const std::string& model, const std::string& deviceType,
                    const std::string& manufacturer, bool lookupOnly);
int16_t GetDeviceTypeID(Database& db, Host& host, const std::string& name);
int16_t GetManufacturerID(Database& db, Host& host, const std::string& name);

}  // namespace corvale
