/*
 * Ties the opening and closing of an output stream to the life of a writer, comparing exception
 * counts to choose between finishing and discarding.
 */
#include "io/resolver/QoIORawWriter.h"

#include <exception>

#include "Libs/xmldata/src/QoIOError.h"

QoIORawWriter::QoIORawWriter(QoIOOutput* output)
    : output(output), exceptionsAtCreation(std::uncaught_exceptions())
{
    output->Open();
    flags |= FlagOpen;
}

QoIORawWriter::~QoIORawWriter() noexcept(false)
{
    if (!IsOpen())
        return;
    if (std::uncaught_exceptions() <= exceptionsAtCreation)
    {
        Close();
        return;
    }
    flags &= ~FlagOpen;
    try
    {
        output->Close();
    }
    catch (const QoIOError&)
    {
        // The output reported its failure; the exception already on its way is the one that counts.
    }
}

uint64_t QoIORawWriter::WriteBytes(const void* data, uint64_t count)
{
    return output->WriteFully(data, count);
}

void QoIORawWriter::Close()
{
    if (!IsOpen())
        return;
    // Cleared first, so that after a throw from Flush or Close the destructor does not try again.
    flags &= ~FlagOpen;
    output->Flush();
    output->Close();
}
