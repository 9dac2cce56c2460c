#pragma once

#include <QString>
#include <cstdint>

// A website for split tunnelling; two websites are equal when their domains are.
struct Website {
    int64_t id = 0;
    QString domain{};

    bool operator==(const Website& other) const { return domain == other.domain; }
};
