// An analysis set-up: an owned, ordered list of command packets, at most one
// of each kind, in the order they were set. It is written to and read from
// set-up files (".pfs") and written as the text that becomes a control file.
#pragma once

#include "KDSCommandPacket.h"

class KDSAnalysisHeading;

class KDSAnalysisDefinition {
public:
    KDSAnalysisDefinition();
    virtual ~KDSAnalysisDefinition();
    KDSAnalysisDefinition(const KDSAnalysisDefinition&) = delete;
    KDSAnalysisDefinition& operator=(const KDSAnalysisDefinition&) = delete;

    // Deletes every packet.
    virtual void Clear();
    // Asks every packet (messages accumulate); an empty definition is valid.
    virtual bool IsValid(VTString* message) const;
    // A new, empty packet for a begin keyword, or null.
    virtual KDSCommandPacket* CreatePacket(const VTString& keyword) const;
    // Appends every valid packet's block and a line feed to text.
    virtual bool Write(VTString& text, bool withKeywords) const;
    // Takes a packet of a known kind over through its setter; false for
    // others (the caller keeps them).
    virtual bool AddPacket(KDSCommandPacket* packet);

    KDSAnalysisHeading* GetHeading() const;
    // Deletes a present heading (unless it is this one) and appends this one.
    bool SetHeading(KDSAnalysisHeading* heading);

    // Replaces the packets by the blocks of the file; false with the error
    // text on the first error, and the definition is then empty.
    bool ReadFile(const VTString& fileName, VTString* errorText);
    // Writes the valid packets as blocks. The text goes to a new file beside
    // the target, which replaces the target only once it is complete, so a
    // failure leaves an earlier file as it was; false with the error text.
    bool WriteFile(const VTString& fileName, VTString* errorText) const;

    int GetNumPackets() const { return m_packets.GetNumItems(); }
    KDSCommandPacket* GetPacket(int index) const { return m_packets.GetAt(index); }

protected:
    // The first packet of a kind, or null.
    template <class T>
    T* FindPacket() const {
        for (int i = 0; i < m_packets.GetNumItems(); ++i)
            if (T* packet = dynamic_cast<T*>(m_packets.GetAt(i))) return packet;
        return nullptr;
    }
    // Removes the first packet of the kind (deleting it unless it is
    // `packet`) and appends `packet`; true. Null changes nothing (false).
    template <class T>
    bool SetPacket(T* packet) {
        if (!packet) return false;
        for (int i = 0; i < m_packets.GetNumItems(); ++i)
            if (T* present = dynamic_cast<T*>(m_packets.GetAt(i))) {
                if (present == packet) m_packets.SetAt(i, nullptr);
                m_packets.RemoveAt(i);
                break;
            }
        return AppendPacket(packet);
    }

private:
    bool AppendPacket(KDSCommandPacket* packet);

    KDSOwnedList<KDSCommandPacket> m_packets;
};
