#pragma once

#include <QTemporaryFile>
#include <nlohmann/json.hpp>

// A scenario file for the simulated core, in force (through HALVIX_SIM_SCENARIO) while the
// object lives.
class SimScenario {
public:
    explicit SimScenario(const nlohmann::ordered_json& script);
    ~SimScenario();

private:
    QTemporaryFile m_file;
};
