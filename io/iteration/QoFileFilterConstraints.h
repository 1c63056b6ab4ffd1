#pragma once

// The settings group of a file search's filter: wildcard lists for files and folders, attribute
// requirements, a date span and size limits for files.

#include <cstdint>

#include "Libs/qocore/QoDateTime.h"
#include "io/iteration/QoFileSystemIteration.h"
#include "settings/QoSettingBase.h"

// Units of the size limits: powers of ten.
enum QoFileSizeUnit : uint32_t
{
    QoFileSizeBytes = 0,
    QoFileSizeKb = 1,
    QoFileSizeMb = 2,
    QoFileSizeGb = 3,
};

class QoFileFilterConstraints : public QoSettingBase
{
public:
    struct TDate
    {
        bool m_use = false;
        QoDateTime m_value;
    };
    struct TSize
    {
        bool m_use = false;
        bool m_empty = true; // no value given
        uint64_t m_value = 0;
        uint32_t m_unit = QoFileSizeBytes;
    };

    QoFileFilterConstraints();
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u"FileFilterConstraints"; }

    static uint64_t UnitFactor(uint32_t unit);

    QoString m_includeFiles;
    QoString m_ignoreFiles;
    QoString m_includeDirs;
    QoString m_ignoreDirs;
    QoFileSystemAttributes m_fileAttributes;
    QoFileSystemAttributes m_dirAttributes;
    TDate m_dateFrom;
    TDate m_dateTill;
    TSize m_sizeFrom;
    TSize m_sizeTill;
};
