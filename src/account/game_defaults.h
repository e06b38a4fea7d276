#pragma once

#include <string>

namespace account {

// The player's profile, session and device settings, one typed property per stored entry.
// Every getter reads the enciphered entry afresh (the stored entry is the truth, nothing is
// cached); every setter writes its entry and commits the store at once, unless a Batch is open.
// Text setters given "" write nothing. Flags are stored as 1 or 0 and read as true when
// non-zero, so an invalid flag entry (-1) reads as true.
class GameDefaults {
  public:
    static std::string AUTH_KEY();
    static void SetAUTH_KEY(const std::string& value);
    static std::string USERID();
    static void SetUSERID(const std::string& value);
    static std::string USERNAME();
    static void SetUSERNAME(const std::string& value);
    static std::string FULLNAME();
    static void SetFULLNAME(const std::string& value);
    static std::string EMAIL();
    static void SetEMAIL(const std::string& value);
    static std::string PHONE();
    static void SetPHONE(const std::string& value);
    static std::string REFCODE();
    static void SetREFCODE(const std::string& value);
    static std::string PROFILEPIC();
    static void SetPROFILEPIC(const std::string& value);
    static std::string PUSHID();
    static void SetPUSHID(const std::string& value);
    // Balances; an absent entry reads 0.
    static float WALLET();
    static void SetWALLET(float value);
    static float WINAMOUNT();
    static void SetWINAMOUNT(float value);
    static int TOTALMATCH();
    static void SetTOTALMATCH(int value);
    static int TOTALWINMATCH();
    static void SetTOTALWINMATCH(int value);
    static bool EMAIL_VERIFIED();
    static void SetEMAIL_VERIFIED(bool value);
    static bool MOBILE_VERIFIED();
    static void SetMOBILE_VERIFIED(bool value);
    static bool IsNameValid();
    static void SetIsNameValid(bool value);
    static bool IsAddressValid();
    static void SetIsAddressValid(bool value);
    static int LASTCOLOR();
    static void SetLASTCOLOR(int value);
    static bool VIBRATION();
    static void SetVIBRATION(bool value);
    static bool NOTIFICATION();
    static void SetNOTIFICATION(bool value);
    static std::string WHATSUPNO();
    static void SetWHATSUPNO(const std::string& value);
    static std::string CONTACTEMAIL();
    static void SetCONTACTEMAIL(const std::string& value);

    // Erases the whole preference store (every entry, also the plain ones) and commits.
    static void DeleteAll();

    // Holds back the commits of the setters while alive, then commits everything in one
    // transaction, so a crash leaves either the old or the new profile, never a mix. Nests.
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Commits now unless a Batch is open.
    static void Commit();
};

}  // namespace account
