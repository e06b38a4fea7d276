'use strict';
// Profile pictures, kept in the database and served by id.
const { randomHex } = require('./secrets');

const MAX_PICTURE_BYTES = 1024 * 1024 - 1;
const KINDS = [
  { mime: 'image/png', ext: 'png', magic: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) },
  { mime: 'image/jpeg', ext: 'jpg', magic: Buffer.from([0xff, 0xd8, 0xff]) },
];

function pictureKind(buffer) {
  return KINDS.find((k) => buffer.length > k.magic.length && buffer.subarray(0, k.magic.length).equals(k.magic)) ?? null;
}

class PictureStore {
  constructor(db, { now = Date.now } = {}) {
    this.now = now;
    this.sql = {
      add: db.prepare('INSERT INTO pictures (id, user_id, mime, data, created_at) VALUES (?, ?, ?, ?, ?)'),
      get: db.prepare('SELECT mime, data FROM pictures WHERE id = ?'),
      remove: db.prepare('DELETE FROM pictures WHERE id = ?'),
    };
  }

  // Checks a picture's content; { error } or { kind }.
  check(buffer) {
    if (!Buffer.isBuffer(buffer) || buffer.length === 0) return { error: 'Please select a picture' };
    if (buffer.length > MAX_PICTURE_BYTES) return { error: 'Image size should be less then 1 MB.' };
    const kind = pictureKind(buffer);
    return kind ? { kind } : { error: 'The picture must be a PNG or JPEG image' };
  }

  // Stores a checked picture; returns its public file name ("<id>.png").
  add(userId, buffer) {
    const { kind, error } = this.check(buffer);
    if (error) throw new RangeError(error);
    const id = randomHex(16);
    this.sql.add.run(id, userId, kind.mime, buffer, this.now());
    return `${id}.${kind.ext}`;
  }

  get(fileName) {
    const match = /^([0-9a-f]{32})\.(png|jpg)$/.exec(String(fileName));
    if (!match) return null;
    return this.sql.get.get(match[1]) ?? null;
  }

  remove(fileName) {
    const match = /^([0-9a-f]{32})\./.exec(String(fileName ?? ''));
    if (match) this.sql.remove.run(match[1]);
  }
}

module.exports = { PictureStore, MAX_PICTURE_BYTES, pictureKind };
