'use strict';
// Multipart parsing for the forms that carry a profile picture (sign-up and picture change).
const multer = require('multer');
const { refuse } = require('./envelope');
const { MAX_PICTURE_BYTES } = require('../accounts/picture_store');

function pictureUpload(ctx) {
  const upload = multer({
    storage: multer.memoryStorage(),
    limits: { fileSize: MAX_PICTURE_BYTES, files: 1, fields: 40, fieldSize: 16 * 1024, parts: 41 },
  }).single('profile_pic');
  return (req, res, next) =>
    upload(req, res, (err) => {
      if (!err) return next();
      ctx.log(`http ${req.path}: upload refused: ${err.code || err.message}`);
      if (err.code === 'LIMIT_FILE_SIZE') return refuse(res, 'Image size should be less than 1 MB');
      return refuse(res, 'Invalid form data');
    });
}

module.exports = { pictureUpload };
