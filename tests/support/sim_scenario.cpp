/*
 * Writes the script to a temporary file and points the environment at it.
 */
#include "support/sim_scenario.h"

#include <QtGlobal>

SimScenario::SimScenario(const nlohmann::ordered_json& script)
{
    if (!m_file.open())
        qFatal("no scenario file");
    m_file.write(QByteArray::fromStdString(script.dump()));
    // The file stays open, so buffered text must be pushed out.
    m_file.flush();
    qputenv("HALVIX_SIM_SCENARIO", m_file.fileName().toUtf8());
}

SimScenario::~SimScenario() { qunsetenv("HALVIX_SIM_SCENARIO"); }
