'use strict';
// Profile changes (push status, user name, e-mail, picture, full name, address), e-mail
// verification, and the pictures themselves.
const valid = require('../accounts/validation');
const { field, has, firstFieldName } = require('./fields');
const { ok, refuse } = require('./envelope');
const { requireSession } = require('./session');
const { validityFlags } = require('./profile_record');
const { pictureUpload } = require('./upload');

const { ADDRESS_FIELDS } = valid;

// Works out the changes a /profile_update form asks for; { error } or { changes, message }.
// The profile-completion form sends `session-data` as its very first field and its `name` is the
// full name; the user-name editor's `name` is the user name.
function requestedChanges(ctx, req) {
  const user = req.user;
  const changes = {};
  const messages = [];
  if (has(req, 'push_status')) {
    const on = valid.boolText(field(req, 'push_status'));
    if (on === null) return { error: 'Invalid push status' };
    changes.push_status = on ? 1 : 0;
    messages.push('Notification setting updated');
  }
  if (has(req, 'name')) {
    if (firstFieldName(req) === 'session-data') {
      const fullName = valid.fullName(field(req, 'name'));
      if (!fullName) return { error: 'Please enter valid name' };
      changes.full_name = fullName;
      messages.push('Name updated successfully');
    } else {
      const username = valid.username(field(req, 'name'));
      if (!username) return { error: 'User name must be 3 to 20 letters, digits, _ or .' };
      if (ctx.accounts.usernameTaken(username, user.id)) return { error: 'This user name is already taken' };
      changes.username = username;
      messages.push('User name updated successfully');
    }
  }
  if (has(req, 'email')) {
    const email = valid.email(field(req, 'email'));
    if (!email) return { error: 'Please enter a valid email address' };
    if (ctx.accounts.emailTaken(email, user.id)) return { error: 'This email is already registered' };
    changes.email = email;
    messages.push('Email updated successfully');
  }
  if (ADDRESS_FIELDS.some((f) => has(req, f))) {
    const fields = Object.fromEntries(ADDRESS_FIELDS.map((f) => [f, field(req, f) ?? '']));
    const address = valid.address(fields);
    if (address.error) return { error: address.error };
    Object.assign(changes, address.value);
    messages.push('Address updated successfully');
  }
  if (req.file) {
    const { error } = ctx.pictures.check(req.file.buffer);
    if (error) return { error };
    changes.picture = req.file.buffer;
    messages.push('Profile picture updated successfully');
  }
  if (messages.length === 0) return { error: 'Nothing to update' };
  return { changes, message: messages.join('. ') };
}

function mountProfileRoutes(app, ctx) {
  const session = requireSession(ctx);

  app.post('/profile_update', pictureUpload(ctx), session, (req, res) => {
    const { error, changes, message } = requestedChanges(ctx, req);
    if (error) return refuse(res, error, validityFlags(req.user));
    let user;
    try {
      user = ctx.accounts.update(req.user.id, changes);
    } catch (err) {
      if (String(err.code).startsWith('SQLITE_CONSTRAINT')) return refuse(res, 'This user name or email is already taken');
      throw err;
    }
    ok(res, message, {
      ...validityFlags(user),
      username: user.username,
      name: user.full_name,
      email: user.email,
      email_verified: Boolean(user.email_verified),
      push_status: Boolean(user.push_status),
      profilepic: ctx.accounts.pictureUrl(user),
    });
  });

  app.post('/resend_verify_email', session, (req, res) => {
    const email = valid.email(field(req, 'email') ?? '');
    if (!email) return refuse(res, 'Please enter a valid email address');
    let user = req.user;
    if (email.toLowerCase() !== user.email.toLowerCase()) {
      if (ctx.accounts.emailTaken(email, user.id)) return refuse(res, 'This email is already registered');
      user = ctx.accounts.update(user.id, { email });
    } else if (user.email_verified) {
      return ok(res, 'Your email is already verified');
    }
    const code = ctx.emailVerifications.issue(user.id, user.email);
    if (ctx.options.dev) ctx.log(`dev verification link for ${user.numeric_id}: ${ctx.baseUrl}/verify_email?code=${code}`);
    ok(res, `Verification email sent to ${user.email}`);
  });

  app.get('/verify_email', (req, res) => {
    const redeemed = ctx.emailVerifications.redeem(typeof req.query.code === 'string' ? req.query.code : '');
    const done = redeemed && ctx.accounts.markEmailVerified(redeemed.userId, redeemed.email);
    res
      .status(done ? 200 : 400)
      .type('html')
      .send(`<!doctype html><meta charset="utf-8"><title>Email verification</title><p>${done ? 'Your email is verified.' : 'This link is invalid or has expired.'}</p>`);
  });

  app.get('/profile_pics/:file', (req, res) => {
    const picture = ctx.pictures.get(req.params.file);
    if (!picture) return res.status(404).type('text').send('Not found');
    res.set('Cache-Control', 'public, max-age=86400').type(picture.mime).send(picture.data);
  });
}

module.exports = { mountProfileRoutes };
