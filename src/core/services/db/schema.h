#pragma once

#include "core/services/db/model.h"

#include <optional>
#include <string>

// The schema record a store keeps of the model it was written with.
std::string encodeSchema(const Model& model);
// Throws std::runtime_error when the record cannot be read.
Model decodeSchema(const std::string& record);
// Why a store written with `stored` cannot be opened with `incoming`, or none when it can.
// A model may add entities, properties and relations; it may never fall behind the stored
// last ids nor give a recorded id another uid.
std::optional<std::string> schemaConflict(const Model& stored, const Model& incoming);
