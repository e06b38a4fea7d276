'use strict';
// Sign-up, sign-in, one-time passwords, password recovery and change, Facebook sign-in.
const valid = require('../accounts/validation');
const { hashPassword, verifyPassword } = require('../accounts/passwords');
const { field, has } = require('./fields');
const { ok, refuse, STATUS } = require('./envelope');
const { requireSession } = require('./session');
const { profileRecord } = require('./profile_record');
const { pictureUpload } = require('./upload');

// Checked against when the mobile number is unknown, so both refusals cost the same time.
const DUMMY_HASH = `scrypt$16384$8$1$${Buffer.alloc(16).toString('base64')}$${Buffer.alloc(32).toString('base64')}`;
const MSG_BAD_MOBILE = 'Please enter a valid 10 digit mobile number';
const MSG_BAD_PASSWORD = 'Password must be 6 to 64 characters';
const MSG_LOGIN_FAILED = 'Invalid mobile no. or password';
const PASSWORD_CHECK_REFUSALS = {
  locked: 'Too many failed attempts, please try again later',
  busy: 'Your last attempt is still being checked, please try again',
};

// Checks a password of an existing account under the account's attempt limit.
// { matches } or { refused: message for the player }.
async function checkPassword(ctx, user, password) {
  const check = ctx.accounts.beginPasswordCheck(user.id);
  if (check.refused) return { refused: PASSWORD_CHECK_REFUSALS[check.refused] };
  try {
    const matches = await verifyPassword(password, user.password_hash ?? DUMMY_HASH);
    return { matches: matches && Boolean(user.password_hash) };
  } finally {
    check.end();
  }
}

function isUniqueViolation(err) {
  return err && typeof err.code === 'string' && err.code.startsWith('SQLITE_CONSTRAINT');
}

function mountAccountRoutes(app, ctx) {
  const session = requireSession(ctx);

  app.post('/signup', pictureUpload(ctx), async (req, res) => {
    const mobile = valid.mobileNo(field(req, 'mobile_no') ?? '');
    if (!mobile) return refuse(res, MSG_BAD_MOBILE);
    const username = valid.username(field(req, 'username') ?? '');
    if (!username) return refuse(res, 'User name must be 3 to 20 letters, digits, _ or .');
    const nameText = valid.text(field(req, 'name') ?? '', { max: 60 });
    const fullName = nameText ? valid.fullName(nameText) : '';
    if (fullName === null) return refuse(res, 'Please enter a valid name');
    const emailText = valid.text(field(req, 'email') ?? '', { max: 254 });
    const email = emailText ? valid.email(emailText) : '';
    if (email === null) return refuse(res, 'Please enter a valid email address');
    // The Facebook form sends no password at all; the ordinary form must send a good one.
    const withPassword = has(req, 'password');
    const password = withPassword ? valid.password(field(req, 'password')) : null;
    if (withPassword && !password) return refuse(res, MSG_BAD_PASSWORD);
    if (ctx.accounts.byMobile(mobile)) return refuse(res, 'This mobile number is already registered');
    if (ctx.accounts.usernameTaken(username)) return refuse(res, 'This user name is already taken');
    if (email && ctx.accounts.emailTaken(email)) return refuse(res, 'This email is already registered');
    const referralText = valid.text(field(req, 'referral_code') ?? '', { max: 20 }) ?? '';
    let referredBy = null;
    if (referralText) {
      const referrer = ctx.accounts.byReferralCode(referralText);
      if (!referrer) return refuse(res, 'Invalid referral code');
      referredBy = referrer.id;
    }
    const picture = req.file?.buffer ?? null;
    if (picture) {
      const { error } = ctx.pictures.check(picture);
      if (error) return refuse(res, error);
    }
    const passwordHash = password ? await hashPassword(password) : null;
    let user;
    try {
      user = ctx.accounts.create({
        mobileNo: mobile,
        username,
        fullName,
        email,
        passwordHash,
        referredBy,
        device: req.body,
        appVersion: Number.parseInt(field(req, 'app_version') ?? '0', 10) || 0,
        picture,
      });
    } catch (err) {
      if (isUniqueViolation(err)) return refuse(res, 'This mobile number, user name or email is already registered');
      throw err;
    }
    const token = ctx.accounts.issueSession(user.id);
    const sent = ctx.otps.issue(mobile, 'verify');
    ctx.log(`signup: account ${user.numeric_id}${passwordHash ? '' : ' (no password)'}`);
    ok(res, sent.ok ? sent.message : 'Registration successful', { token, numeric_id: user.numeric_id });
  });

  app.post('/login', async (req, res) => {
    const mobile = valid.mobileNo(field(req, 'mobile_no') ?? '');
    const password = field(req, 'password');
    if (!mobile || !password) return refuse(res, MSG_LOGIN_FAILED);
    const user = ctx.accounts.byMobile(mobile);
    if (!user) {
      await verifyPassword(password, DUMMY_HASH);
      return refuse(res, MSG_LOGIN_FAILED);
    }
    const checked = await checkPassword(ctx, user, password);
    if (checked.refused) return refuse(res, checked.refused);
    if (!checked.matches) return refuse(res, MSG_LOGIN_FAILED);
    ctx.accounts.recordLogin(user, req.body);
    const token = ctx.accounts.issueSession(user.id);
    ok(res, 'Login successful', profileRecord(ctx, ctx.accounts.byId(user.id), token));
  });

  app.post('/auto_login', session, (req, res) => {
    ok(res, 'Login successful', profileRecord(ctx, req.user, req.token));
  });

  app.post('/send_otp', session, (req, res) => {
    if (req.user.otp_verified) return refuse(res, 'Your mobile number is already verified');
    const sent = ctx.otps.issue(req.user.mobile_no, 'verify');
    return sent.ok ? ok(res, sent.message) : refuse(res, sent.message);
  });

  app.post('/otp_verify', session, (req, res) => {
    if (field(req, 'numeric_id')?.trim() !== req.user.numeric_id) return refuse(res, 'Invalid request');
    const otp = field(req, 'otp');
    if (!otp || !otp.trim()) return refuse(res, 'Please enter the OTP');
    if (req.user.otp_verified) return refuse(res, 'Your mobile number is already verified');
    const checked = ctx.otps.verify(req.user.mobile_no, 'verify', otp);
    if (!checked.ok) return refuse(res, checked.message);
    ctx.accounts.markOtpVerified(req.user.id);
    ok(res, 'Mobile number verified successfully', profileRecord(ctx, ctx.accounts.byId(req.user.id), req.token));
  });

  app.post('/get-otp', (req, res) => {
    const mobile = valid.mobileNo(field(req, 'mobile_no') ?? '');
    if (!mobile) return refuse(res, MSG_BAD_MOBILE);
    if (!ctx.accounts.byMobile(mobile)) return refuse(res, 'This mobile number is not registered');
    const sent = ctx.otps.issue(mobile, 'reset');
    return sent.ok ? ok(res, sent.message) : refuse(res, sent.message);
  });

  app.post('/otp-pass-reset', async (req, res) => {
    const mobile = valid.mobileNo(field(req, 'mobile_no') ?? '');
    if (!mobile) return refuse(res, MSG_BAD_MOBILE);
    const otp = field(req, 'otp');
    if (!otp || !otp.trim()) return refuse(res, 'Please enter the OTP');
    const password = valid.password(field(req, 'password'));
    if (!password) return refuse(res, MSG_BAD_PASSWORD);
    const user = ctx.accounts.byMobile(mobile);
    if (!user) return refuse(res, 'This mobile number is not registered');
    const checked = ctx.otps.verify(mobile, 'reset', otp);
    if (!checked.ok) return refuse(res, checked.message);
    ctx.accounts.setPasswordHash(user.id, await hashPassword(password));
    // The code proved the number is the player's; every older session ends with the old password.
    ctx.accounts.markOtpVerified(user.id);
    ctx.accounts.revokeSessions(user.id);
    ok(res, 'Password changed successfully. Please login with your new password');
  });

  app.post('/password_update', session, async (req, res) => {
    const oldPassword = field(req, 'old_password');
    const newPassword = valid.password(field(req, 'new_password'));
    if (!oldPassword) return refuse(res, 'Please enter your old password');
    if (!newPassword) return refuse(res, MSG_BAD_PASSWORD);
    if (!req.user.password_hash) return refuse(res, 'No password is set for this account, please use Forgot Password');
    const checked = await checkPassword(ctx, req.user, oldPassword);
    if (checked.refused) return refuse(res, checked.refused);
    if (!checked.matches) return refuse(res, 'Old password is incorrect');
    ctx.accounts.setPasswordHash(req.user.id, await hashPassword(newPassword));
    ctx.accounts.revokeSessions(req.user.id, req.token);
    ok(res, 'Password updated successfully');
  });

  app.post('/fb_login', (req, res) => {
    const facebookId = ctx.facebook.verify(field(req, 'fb_access_token'));
    const user = facebookId ? ctx.accounts.byFacebookId(facebookId) : null;
    if (!user) return res.json({ status: STATUS.NOT_LINKED, message: 'No account is linked to this Facebook login, please sign up', data: {} });
    ctx.accounts.recordLogin(user, req.body);
    const token = ctx.accounts.issueSession(user.id);
    ok(res, 'Login successful', profileRecord(ctx, ctx.accounts.byId(user.id), token));
  });
}

module.exports = { mountAccountRoutes, DUMMY_HASH };
