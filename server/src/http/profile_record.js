'use strict';
// The profile record carried by every sign-in answer.
const valid = require('../accounts/validation');
const { toUnits } = require('../ledger/money');

function validityFlags(user) {
  return { isNameValid: valid.fullName(user.full_name) !== null, isAddressValid: valid.isAddressComplete(user) };
}

function profileRecord(ctx, user, token) {
  const { main_wallet, win_wallet } = ctx.ledger.balances(user.id);
  const { total_match, total_win } = ctx.ledger.matchStats(user.id);
  return {
    token,
    otp_verified: Boolean(user.otp_verified),
    email_verified: Boolean(user.email_verified),
    ...validityFlags(user),
    username: user.username,
    name: user.full_name,
    profilepic: ctx.accounts.pictureUrl(user),
    referral_code: user.referral_code,
    email: user.email,
    mobileno: user.mobile_no,
    numeric_id: user.numeric_id,
    main_wallet: toUnits(main_wallet),
    win_wallet: toUnits(win_wallet),
    total_match,
    total_win,
    facebook_id: user.facebook_id ?? '',
    push_status: Boolean(user.push_status),
  };
}

module.exports = { profileRecord, validityFlags };
